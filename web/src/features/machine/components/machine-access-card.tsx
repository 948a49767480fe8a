// A companion asks to see and act on this machine.
import { ConsentCardChrome } from '../../../components/consent-card/consent-card-chrome';
import { usePlatformWords } from '../../../lib/page/host-platform';
import type { MachineAccessNotification } from '../hooks/consent-requests';
import { useMachineAccessCard } from '../hooks/use-machine-access-card';
import type { CardSurface } from '../hooks/use-card-surface';

interface Props {
  readonly notification: MachineAccessNotification;
  readonly surface: CardSurface;
  readonly onAnswered?: () => void;
  readonly onClose: () => void;
}

export function MachineAccessCard({ notification, surface, onAnswered, onClose }: Props) {
  const { state, allow, decline } = useMachineAccessCard(
    notification.approvalId,
    notification.machineAccessHelperId,
    notification.machineAccessNeeds,
    { onAnswered, onClose },
  );
  const words = usePlatformWords();
  const agent = notification.agentName || 'Olvy';
  const lead = `Screen reading, clicks and typing on ${words.thisMachine}.`;
  const footnote =
    surface === 'toast'
      ? `${lead} You can turn it off later in Settings → ${words.thisMachineTitle}.`
      : `${lead} Turn it off later in Settings → ${words.thisMachineTitle}.`;
  return (
    <ConsentCardChrome
      agentName={notification.agentName}
      summary={notification.summary}
      state={state.phase === 'waiting-for-macos' ? 'submitting' : state.phase}
      allowLabel="Allow"
      allowName={`Allow ${agent} to use ${words.thisMachine}`}
      declineLabel="Not now"
      onAllow={() => void allow()}
      onDecline={decline}
      resolvedLabel={state.result === 'approved' ? 'Allowed — continuing…' : 'Not now'}
      resolvedTone={state.result === 'approved' ? 'good' : 'muted'}
      error={state.message}
      footnote={footnote}
    />
  );
}
