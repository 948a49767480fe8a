// An application, folder or macOS-permission card.
import { Button } from '../../../components/ui';
import { ConsentCardChrome, footnoteStyle } from '../../../components/consent-card/consent-card-chrome';
import { usePlatformWords } from '../../../lib/page/host-platform';
import type { GrantNotification } from '../hooks/consent-requests';
import type { CardSurface } from '../hooks/use-card-surface';
import { grantTarget, isOsKind } from '../hooks/grant-text';
import { useGrantCard } from '../hooks/use-grant-card';

export type { CardSurface } from '../hooks/use-card-surface';

interface Props {
  readonly notification: GrantNotification;
  readonly surface: CardSurface;
  readonly onAnswered?: () => void;
  readonly onClose: () => void;
}

export function GrantCard({ notification, surface, onAnswered, onClose }: Props) {
  const kind = notification.grantKind || 'app';
  const { state, allow, decline, openSettings } = useGrantCard(notification.approvalId, kind, { onAnswered, onClose });
  const words = usePlatformWords();
  const os = isOsKind(kind);
  const target = grantTarget(kind, notification.grantAppName);
  const agent = notification.agentName || 'Olvy';
  const waiting = state.phase === 'waiting-for-macos';
  const footnote =
    surface === 'toast'
      ? `You can turn this off later in Settings → ${words.thisMachineTitle}.`
      : `Allowing lets ${agent} use ${target}. Turn it off later in Settings → ${words.thisMachineTitle}.`;
  return (
    <ConsentCardChrome
      agentName={notification.agentName}
      summary={notification.summary}
      state={state.phase === 'resolved' ? 'resolved' : state.phase === 'pending' ? 'pending' : 'submitting'}
      allowLabel={os ? 'Turn on' : 'Allow'}
      allowName={os ? `Turn on ${target}` : `Allow ${agent} to use ${target}`}
      declineLabel="Not now"
      onAllow={() => void allow()}
      onDecline={() => void decline()}
      resolvedLabel={state.result === 'approved' ? 'Allowed' : 'Not now'}
      resolvedTone={state.result === 'approved' ? 'good' : 'muted'}
      error={state.message}
      footnote={waiting ? undefined : footnote}
    >
      {waiting && (
        <div className="flex flex-col gap-1 text-xs" style={footnoteStyle}>
          <span>Waiting for macOS…</span>
          <span>Flip the switch in the macOS prompt — this card finishes on its own.</span>
          <button type="button" className="self-start underline" onClick={openSettings}>
            No prompt? Open System Settings
          </button>
        </div>
      )}
      {state.phase === 'resolved' && os && state.result === 'denied' && state.message && (
        <Button variant="secondary" className="self-start px-3 py-1" onClick={openSettings}>
          Open System Settings
        </Button>
      )}
    </ConsentCardChrome>
  );
}
