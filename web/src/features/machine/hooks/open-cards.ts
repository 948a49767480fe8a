// Which notifications are this machine's consent cards: application, folder
// and permission grants and machine access. The extension's pairing card is
// drawn by `PairingCards`.
import type { AppNotification } from '../../../stores/notification-store';
import {
  APP_GRANT_TYPE,
  MACHINE_ACCESS_TYPE,
  type GrantNotification,
  type MachineAccessNotification,
} from './consent-requests';

export type OpenCard =
  | { readonly type: typeof APP_GRANT_TYPE; readonly notification: GrantNotification }
  | { readonly type: typeof MACHINE_ACCESS_TYPE; readonly notification: MachineAccessNotification };

export function cardOf(notification: AppNotification): OpenCard | null {
  if (notification.type === APP_GRANT_TYPE) {
    const grant = notification as GrantNotification;
    return grant.grantKind === 'pairing' ? null : { type: APP_GRANT_TYPE, notification: grant };
  }
  if (notification.type === MACHINE_ACCESS_TYPE) {
    return { type: MACHINE_ACCESS_TYPE, notification: notification as MachineAccessNotification };
  }
  return null;
}

export const isConsentCard = (notification: AppNotification): boolean => cardOf(notification) !== null;
