// This machine's consent cards, for the toast host and the card stack. They
// are drawn inside the desktop shell only: elsewhere there is no machine.
import type { ReactNode } from 'react';
import type { AppNotification } from '../../../stores/notification-store';
import { cardOf } from '../hooks/open-cards';
import type { CardSurface } from '../hooks/use-card-surface';
import { inDesktopShell } from '../hooks/use-shell';
import { GrantCard } from './grant-card';
import { MachineAccessCard } from './machine-access-card';

interface Props {
  readonly notification: AppNotification;
  readonly surface: CardSurface;
  /** Runs as the card answers, so its result stays shown until it closes. */
  readonly onAnswered?: () => void;
  readonly onClose: () => void;
}

export function ConsentCard({ notification, surface, onAnswered, onClose }: Props) {
  const card = cardOf(notification);
  if (!card) return null;
  return card.type === 'app_grant' ? (
    <GrantCard notification={card.notification} surface={surface} onAnswered={onAnswered} onClose={onClose} />
  ) : (
    <MachineAccessCard notification={card.notification} surface={surface} onAnswered={onAnswered} onClose={onClose} />
  );
}

/** Which notifications are this machine's cards, and how one is drawn. */
export const machineConsent = {
  accepts: (notification: AppNotification): boolean => inDesktopShell() && cardOf(notification) !== null,
  render: (props: Props): ReactNode => <ConsentCard {...props} />,
};
