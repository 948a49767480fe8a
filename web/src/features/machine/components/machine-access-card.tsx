// A companion asks to see and act on this machine.
import { Button } from '../../../components/ui';
import { usePlatformWords } from '../../../lib/page/host-platform';
import type { MachineAccessNotification } from '../hooks/consent-requests';
import { useMachineAccessCard } from '../hooks/use-machine-access-card';
import { ConsentCardFrame, footnoteStyle, resultStyle } from './consent-card-frame';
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
    <ConsentCardFrame
      agentName={notification.agentName}
      summary={notification.summary}
      keysActive={state.phase === 'pending'}
      onAllow={() => void allow()}
      onDecline={decline}
    >
      {state.phase === 'resolved' ? (
        <div className="flex flex-col gap-1 text-sm">
          <span className="font-semibold" style={resultStyle(state.result === 'approved')}>
            {state.result === 'approved' ? 'Allowed — continuing…' : 'Not now'}
          </span>
          {state.message && <p style={footnoteStyle}>{state.message}</p>}
        </div>
      ) : (
        <>
          <div className="flex gap-2">
            <Button
              className="px-3 py-1"
              aria-label={`Allow ${agent} to use ${words.thisMachine}`}
              disabled={state.phase === 'submitting'}
              onClick={() => void allow()}
            >
              Allow
            </Button>
            <Button variant="secondary" className="px-3 py-1" disabled={state.phase === 'submitting'} onClick={decline}>
              Not now
            </Button>
          </div>
          <p className="text-xs" style={footnoteStyle}>
            {footnote}
          </p>
        </>
      )}
    </ConsentCardFrame>
  );
}
