// The extension's pairing card: a line in the card column, and the dialog
// with the code and the steps, both until the card closes itself.
import { useEffect, useRef } from 'react';
import { Button } from '../../../components/ui';
import { palette, surfaces } from '../../../lib/kit';
import type { GrantNotification } from '../hooks/consent-requests';
import { pairingSteps, STARTING } from '../hooks/browser-text';
import { usePairingCard } from '../hooks/use-pairing-card';
import { footnoteStyle, resultStyle } from '../../../components/consent-card/consent-card-chrome';

interface Props {
  readonly notification: GrantNotification;
  readonly onAnswered?: () => void;
  readonly onClose: () => void;
}

const panelStyle = {
  background: surfaces.card.background,
  backdropFilter: surfaces.card.backdropFilter,
  WebkitBackdropFilter: surfaces.card.backdropFilter,
  border: `1px solid ${palette.border2}`,
} as const;

export function PairingCard({ notification, onAnswered, onClose }: Props) {
  const { state, decline } = usePairingCard(notification.approvalId, { onAnswered, onClose });
  const browser = notification.grantAppName.trim() || null;
  const dialog = useRef<HTMLDivElement>(null);
  useEffect(() => dialog.current?.focus(), []);
  return (
    <>
      <div
        role="status"
        aria-label={`${notification.agentName} — ${notification.summary}`}
        className="flex flex-col gap-1 rounded-[var(--r-sm)] p-3"
        style={panelStyle}
      >
        <div className="text-xs font-semibold uppercase tracking-[0.08em]" style={{ color: palette.accent }}>
          {notification.agentName}
        </div>
        <p className="text-sm" style={{ color: palette.body }}>
          {notification.summary}
        </p>
        <p className="text-xs" style={footnoteStyle}>
          The pairing steps are on screen — this finishes on its own.
        </p>
      </div>
      <div
        className="fixed inset-0 z-50 flex items-center justify-center"
        style={{ background: 'rgba(0, 0, 0, 0.45)' }}
      >
        <div
          ref={dialog}
          role="dialog"
          aria-modal="true"
          tabIndex={-1}
          aria-labelledby={`pairing-${notification.approvalId}`}
          className="flex w-[min(480px,calc(100vw-32px))] flex-col gap-3 rounded-[var(--r-sm)] p-5"
          style={panelStyle}
        >
          <h2
            id={`pairing-${notification.approvalId}`}
            className="text-base font-semibold"
            style={{ color: palette.heading }}
          >
            Connect your browser
          </h2>
          <p className="text-sm" style={{ color: palette.body }}>
            {browser ?? 'Your browser'} needs the Olvy OS extension once — after that, companions can use the browser
            you&apos;re already signed into.
          </p>
          <div className="flex items-baseline gap-2">
            <span className="text-xs uppercase tracking-[0.08em]" style={footnoteStyle}>
              Pairing code
            </span>
            <span className="font-mono text-lg" style={{ color: palette.heading }} data-pairing-code>
              {state.code ?? STARTING}
            </span>
          </div>
          <ol className="list-decimal pl-5 text-sm" style={{ color: palette.body }}>
            {pairingSteps(browser).map((step) => (
              <li key={step}>{step}</li>
            ))}
          </ol>
          {state.result === null ? (
            <>
              <p className="text-xs" style={footnoteStyle}>
                This finishes on its own the moment the extension connects.
              </p>
              <Button variant="secondary" className="self-start px-3 py-1" onClick={decline}>
                Not now
              </Button>
            </>
          ) : (
            <span className="text-sm font-semibold" style={resultStyle(state.result === 'approved')}>
              {state.result === 'approved' ? 'Connected' : 'Not now'}
            </span>
          )}
        </div>
      </div>
    </>
  );
}
