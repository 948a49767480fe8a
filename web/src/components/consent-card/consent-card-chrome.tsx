// The frame of every card that asks the user's consent, on a toast or in the
// card stack: an alert dialog that Enter allows while the focus is inside it
// (never from a button, never from a field elsewhere) and Escape declines.
import type { KeyboardEvent, ReactNode } from 'react';
import { palette, surfaces } from '../../lib/kit';
import { Button } from '../ui';

export type ConsentCardState = 'pending' | 'submitting' | 'resolved' | 'error';

export interface ConsentCardChromeProps {
  readonly agentName: string;
  readonly summary: string;
  readonly detail?: string;
  readonly state: ConsentCardState;
  readonly allowLabel: string;
  readonly declineLabel: string;
  /** The allow button's accessible name, when it should say more than its label. */
  readonly allowName?: string;
  readonly onAllow: () => void;
  readonly onDecline: () => void;
  /** Shown once resolved, in the good tone or muted. */
  readonly resolvedLabel?: string;
  readonly resolvedTone?: 'good' | 'muted';
  /** Shown in the error state, and under a resolved label. */
  readonly error?: string | null;
  readonly footnote?: ReactNode;
  readonly hideButtons?: boolean;
  /** Extra content below the body. */
  readonly children?: ReactNode;
}

export function ConsentCardChrome({
  agentName,
  summary,
  detail,
  state,
  allowLabel,
  declineLabel,
  allowName,
  onAllow,
  onDecline,
  resolvedLabel,
  resolvedTone = 'good',
  error,
  footnote,
  hideButtons = false,
  children,
}: ConsentCardChromeProps) {
  const answerable = state === 'pending' || state === 'error';
  const onKeyDown = (event: KeyboardEvent<HTMLDivElement>) => {
    if (!answerable) return;
    if (event.key === 'Escape') {
      event.preventDefault();
      onDecline();
    } else if (event.key === 'Enter' && !(event.target instanceof HTMLButtonElement)) {
      event.preventDefault();
      onAllow();
    }
  };
  return (
    <div
      role="alertdialog"
      aria-label={`${agentName} — ${summary}`}
      tabIndex={-1}
      onKeyDown={onKeyDown}
      data-state={state}
      className="flex flex-col gap-2 rounded-[var(--r-sm)] p-3"
      style={{
        background: surfaces.card.background,
        backdropFilter: surfaces.card.backdropFilter,
        WebkitBackdropFilter: surfaces.card.backdropFilter,
        border: `1px solid ${palette.border2}`,
      }}
    >
      <div className="flex items-center gap-2">
        <span className="text-xs font-semibold uppercase tracking-[0.08em]" style={{ color: palette.accent }}>
          {agentName}
        </span>
        {state === 'submitting' && (
          <span
            aria-hidden="true"
            className="inline-block size-1.5 animate-pulse rounded-full"
            style={{ background: palette.accent }}
          />
        )}
      </div>
      <p className="text-sm" style={{ color: palette.body }}>
        {summary}
      </p>
      {detail && (
        <p className="text-xs" style={{ color: palette.muted }}>
          {detail}
        </p>
      )}
      {state === 'resolved' ? (
        <div className="flex flex-col gap-1 text-sm">
          {resolvedLabel && (
            <span className="font-semibold" style={{ color: resolvedTone === 'good' ? palette.green : palette.muted }}>
              {resolvedLabel}
            </span>
          )}
          {error && <p style={{ color: palette.muted }}>{error}</p>}
        </div>
      ) : (
        !hideButtons && (
          <div className="flex gap-2">
            <Button className="px-3 py-1" aria-label={allowName} disabled={!answerable} onClick={onAllow}>
              {allowLabel}
            </Button>
            <Button variant="secondary" className="px-3 py-1" disabled={!answerable} onClick={onDecline}>
              {declineLabel}
            </Button>
          </div>
        )
      )}
      {state === 'error' && error && (
        <p role="status" className="text-xs" style={{ color: palette.red }}>
          {error}
        </p>
      )}
      {children}
      {footnote && state !== 'resolved' && (
        <p className="text-xs" style={{ color: palette.muted }}>
          {footnote}
        </p>
      )}
    </div>
  );
}

export const footnoteStyle = { color: palette.muted } as const;
export const resultStyle = (approved: boolean) => ({ color: approved ? palette.green : palette.muted });
