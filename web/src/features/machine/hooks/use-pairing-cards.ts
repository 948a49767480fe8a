// Which pairing cards stand open: each from its push until it closes itself
// after its answer. A card answered elsewhere is not shown.
import { useCallback, useState } from 'react';
import { useNotificationStore } from '../../../stores/notification-store';
import { APP_GRANT_TYPE, type GrantNotification } from './consent-requests';

export function usePairingCards() {
  const notifications = useNotificationStore((state) => state.notifications);
  const [answered, setAnswered] = useState<ReadonlySet<string>>(new Set());
  const [closed, setClosed] = useState<ReadonlySet<string>>(new Set());
  const cards: GrantNotification[] = [];
  // Oldest first, as they arrived.
  for (const notification of [...notifications].reverse()) {
    if (notification.type !== APP_GRANT_TYPE || closed.has(notification.id)) continue;
    const grant = notification as GrantNotification;
    if (grant.grantKind !== 'pairing') continue;
    if (!grant.resolved || answered.has(grant.id)) cards.push(grant);
  }
  const answer = useCallback((id: string) => setAnswered((ids) => new Set(ids).add(id)), []);
  const close = useCallback((id: string) => setClosed((ids) => new Set(ids).add(id)), []);
  return { cards, answer, close };
}
