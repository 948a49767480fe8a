// A companion's request to run a tool, answered with Approve or Deny.
import { ConsentCardChrome } from '../../../components/consent-card/consent-card-chrome';
import type { Clock } from '../../../lib/clock';
import type { AppNotification } from '../../../stores/notification-store';
import { useApprovalAnswer } from '../hooks/use-approval-answer';

interface Props {
  readonly notification: AppNotification;
  readonly onSettled: () => void;
  readonly clock?: Clock;
}

export const toolWords = (name: string | undefined) => (name ?? '').replace(/_/g, ' ');

export function ToolApprovalCard({ notification, onSettled, clock }: Props) {
  const { state, approve, deny } = useApprovalAnswer(notification, { clock, onSettled });
  return (
    <ConsentCardChrome
      agentName={notification.agentName}
      summary={notification.summary}
      detail={toolWords(notification.toolName) || undefined}
      state={state.phase}
      allowLabel="Approve"
      declineLabel="Deny"
      onAllow={approve}
      onDecline={deny}
      resolvedLabel={state.result === 'denied' ? 'Denied' : 'Approved'}
      resolvedTone={state.result === 'denied' ? 'muted' : 'good'}
      error={state.error}
    />
  );
}
