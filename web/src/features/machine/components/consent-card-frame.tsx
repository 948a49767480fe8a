// The frame every consent card stands in until the toast host and the card
// stack draw them: an alert dialog that Enter allows while the focus is inside
// it (never from a button, never from a field elsewhere) and Escape declines.
import type { KeyboardEvent, ReactNode } from 'react';
import { palette, surfaces } from '../../../lib/kit';

interface Props {
  readonly agentName: string;
  readonly summary: string;
  /** Keys answer the card only while it is neither answering nor answered. */
  readonly keysActive: boolean;
  readonly onAllow: () => void;
  readonly onDecline: () => void;
  readonly children: ReactNode;
}

export function ConsentCardFrame({ agentName, summary, keysActive, onAllow, onDecline, children }: Props) {
  const onKeyDown = (event: KeyboardEvent<HTMLDivElement>) => {
    if (!keysActive) return;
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
      className="flex flex-col gap-2 rounded-[var(--r-sm)] p-3"
      style={{
        background: surfaces.card.background,
        backdropFilter: surfaces.card.backdropFilter,
        WebkitBackdropFilter: surfaces.card.backdropFilter,
        border: `1px solid ${palette.border2}`,
      }}
    >
      <div className="text-xs font-semibold uppercase tracking-[0.08em]" style={{ color: palette.accent }}>
        {agentName}
      </div>
      <p className="text-sm" style={{ color: palette.body }}>
        {summary}
      </p>
      {children}
    </div>
  );
}

export const footnoteStyle = { color: palette.muted } as const;
export const resultStyle = (approved: boolean) => ({ color: approved ? palette.green : palette.muted });
