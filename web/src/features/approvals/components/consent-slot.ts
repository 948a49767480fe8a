// How the card stack and the toasts draw consent cards of other views: the
// page that composes them says which notifications are such cards and draws them.
import type { ReactNode } from 'react';
import type { AppNotification } from '../../../stores/notification-store';

export interface ConsentSlotProps {
  readonly notification: AppNotification;
  readonly surface: 'toast' | 'stack';
  /** Runs as the card answers, so its result stays shown until it closes. */
  readonly onAnswered: () => void;
  /** The card has shown its result long enough. */
  readonly onClose: () => void;
}

export interface ConsentSlot {
  accepts(notification: AppNotification): boolean;
  render(props: ConsentSlotProps): ReactNode;
}
