// The toasts of the notification store: each new notification once, as the
// tenant wants it. Personal workspaces keep approvals in the card stack and
// stand the toasts below it; business workspaces answer approvals here.
import { toast, Toaster } from 'sonner';
import type { CSSProperties } from 'react';
import type { Clock } from '../../../lib/clock';
import { MAX_NOTIFICATIONS, type AppNotification } from '../../../stores/notification-store';
import { toastDuration } from '../hooks/notification-kinds';
import { useNewNotifications } from '../hooks/use-new-notifications';
import { useIsBusiness } from '../../../lib/cloud/use-is-business';
import type { ConsentSlot } from './consent-slot';
import { ToastCard } from './toast-card';

export const TOAST_WIDTH = 320;
export const TOAST_GAP = 6;
export const TOAST_OFFSET = 16;
const PERSONAL_TOP = 'calc(110px + var(--approval-stack-h, 0px))';
const BUSINESS_TOP = 12;

export type ShowToast = (notification: AppNotification, duration: number) => void;

const noConsent: ConsentSlot = { accepts: () => false, render: () => null };

export function ToastHost({
  consent = noConsent,
  clock,
  show,
}: {
  readonly consent?: ConsentSlot;
  readonly clock?: Clock;
  /** Where a toast goes; sonner unless a test says otherwise. */
  readonly show?: ShowToast;
}) {
  const business = useIsBusiness();
  useNewNotifications((notification) => {
    const duration = toastDuration(notification, business);
    if (duration === null) return;
    if (show) {
      show(notification, duration);
      return;
    }
    toast.custom(
      (id) => (
        <ToastCard notification={notification} consent={consent} clock={clock} dismiss={() => toast.dismiss(id)} />
      ),
      { id: notification.id, duration },
    );
  });
  return (
    // Expanded, so every toast stands in its own place below the newest and
    // a dismissed one's place closes up; as many show as the store keeps.
    <Toaster
      position="top-center"
      expand
      visibleToasts={MAX_NOTIFICATIONS}
      gap={TOAST_GAP}
      offset={{ top: business ? BUSINESS_TOP : PERSONAL_TOP, left: TOAST_OFFSET, right: TOAST_OFFSET }}
      style={{ '--width': `${TOAST_WIDTH}px` } as CSSProperties}
      toastOptions={{ unstyled: true }}
    />
  );
}
