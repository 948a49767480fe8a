// An application, folder or macOS-permission card.
import { Button } from '../../../components/ui';
import { usePlatformWords } from '../../../lib/page/host-platform';
import type { GrantNotification } from '../hooks/consent-requests';
import type { CardSurface } from '../hooks/use-card-surface';
import { grantTarget, isOsKind } from '../hooks/grant-text';
import { useGrantCard } from '../hooks/use-grant-card';
import { ConsentCardFrame, footnoteStyle, resultStyle } from './consent-card-frame';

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
  const answering = state.phase === 'submitting' || state.phase === 'waiting-for-macos';
  const footnote =
    surface === 'toast'
      ? `You can turn this off later in Settings → ${words.thisMachineTitle}.`
      : `Allowing lets ${agent} use ${target}. Turn it off later in Settings → ${words.thisMachineTitle}.`;
  return (
    <ConsentCardFrame
      agentName={notification.agentName}
      summary={notification.summary}
      keysActive={state.phase === 'pending'}
      onAllow={() => void allow()}
      onDecline={() => void decline()}
    >
      {state.phase === 'resolved' ? (
        <div className="flex flex-col gap-1 text-sm">
          <span className="font-semibold" style={resultStyle(state.result === 'approved')}>
            {state.result === 'approved' ? 'Allowed' : 'Not now'}
          </span>
          {state.message && <p style={{ color: footnoteStyle.color }}>{state.message}</p>}
          {os && state.result === 'denied' && state.message && (
            <Button variant="secondary" className="self-start px-3 py-1" onClick={openSettings}>
              Open System Settings
            </Button>
          )}
        </div>
      ) : (
        <>
          <div className="flex gap-2">
            <Button
              className="px-3 py-1"
              aria-label={os ? `Turn on ${target}` : `Allow ${agent} to use ${target}`}
              disabled={answering}
              onClick={() => void allow()}
            >
              {os ? 'Turn on' : 'Allow'}
            </Button>
            <Button variant="secondary" className="px-3 py-1" disabled={answering} onClick={() => void decline()}>
              Not now
            </Button>
          </div>
          {state.phase === 'waiting-for-macos' ? (
            <div className="flex flex-col gap-1 text-xs" style={footnoteStyle}>
              <span>Waiting for macOS…</span>
              <span>Flip the switch in the macOS prompt — this card finishes on its own.</span>
              <button type="button" className="self-start underline" onClick={openSettings}>
                No prompt? Open System Settings
              </button>
            </div>
          ) : (
            <p className="text-xs" style={footnoteStyle}>
              {footnote}
            </p>
          )}
        </>
      )}
    </ConsentCardFrame>
  );
}
