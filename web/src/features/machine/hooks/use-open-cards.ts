// Which consent cards stand open: each from its push until it closes itself
// after its answer. A card answered elsewhere is not shown.
import { useCallback, useState } from 'react';
import { useNotificationStore, type AppNotification } from '../../../stores/notification-store';
import {
  APP_GRANT_TYPE,
  MACHINE_ACCESS_TYPE,
  type GrantNotification,
  type MachineAccessNotification,
} from './consent-requests';

export type OpenCard =
  | { readonly type: typeof APP_GRANT_TYPE; readonly notification: GrantNotification }
  | { readonly type: typeof MACHINE_ACCESS_TYPE; readonly notification: MachineAccessNotification };

function cardOf(notification: AppNotification): OpenCard | null {
  if (notification.type === APP_GRANT_TYPE) {
    const grant = notification as GrantNotification;
    // The extension's pairing card is drawn by the browser views.
    return grant.grantKind === 'pairing' ? null : { type: APP_GRANT_TYPE, notification: grant };
  }
  if (notification.type === MACHINE_ACCESS_TYPE) {
    return { type: MACHINE_ACCESS_TYPE, notification: notification as MachineAccessNotification };
  }
  return null;
}

export function useOpenCards() {
  const notifications = useNotificationStore((state) => state.notifications);
  const [answered, setAnswered] = useState<ReadonlySet<string>>(new Set());
  const [closed, setClosed] = useState<ReadonlySet<string>>(new Set());
  const cards: OpenCard[] = [];
  // Oldest first, as they arrived.
  for (const notification of [...notifications].reverse()) {
    const card = cardOf(notification);
    if (!card || closed.has(notification.id)) continue;
    if (!notification.resolved || answered.has(notification.id)) cards.push(card);
  }
  /** Called by a card as it answers, so its result stays shown until it closes. */
  const answer = useCallback((id: string) => setAnswered((ids) => new Set(ids).add(id)), []);
  const close = useCallback((id: string) => setClosed((ids) => new Set(ids).add(id)), []);
  return { cards, answer, close };
}
