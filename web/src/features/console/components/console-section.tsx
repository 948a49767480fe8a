// One section of the Console: an accent icon and title (a button to the full
// view where there is one), an optional action on the right, and its body.
import type { LucideIcon } from 'lucide-react';
import type { ReactNode } from 'react';
import { fonts, palette } from '../../../lib/kit';

interface Props {
  readonly title: string;
  readonly Icon: LucideIcon;
  readonly accent: string;
  readonly onOpen?: () => void;
  readonly action?: ReactNode;
  readonly children: ReactNode;
}

const headerText = {
  fontFamily: fonts.mono,
  fontSize: 11,
  fontWeight: 700,
  letterSpacing: '0.22em',
  textTransform: 'uppercase',
} as const;

export function ConsoleSection({ title, Icon, accent, onOpen, action, children }: Props) {
  const heading = (
    <>
      <Icon size={13} aria-hidden style={{ color: accent }} />
      <span>{title}</span>
    </>
  );
  return (
    <section
      aria-label={title}
      className="console-section flex flex-col gap-2.5 rounded-lg p-3"
      style={{ background: 'rgba(12,12,15,0.72)', border: `1px solid ${palette.border}` }}
    >
      <header className="flex items-center justify-between gap-2" style={{ ...headerText, color: palette.heading }}>
        {onOpen ? (
          <button
            type="button"
            aria-label={`Open ${title}`}
            onClick={onOpen}
            className="flex items-center gap-2"
            style={headerText}
          >
            {heading}
          </button>
        ) : (
          <h3 className="flex items-center gap-2" style={headerText}>
            {heading}
          </h3>
        )}
        {action}
      </header>
      {children}
    </section>
  );
}

/** Shimmering placeholders while a section loads. */
export function Placeholders({ count, className }: { readonly count: number; readonly className: string }) {
  return (
    <>
      {Array.from({ length: count }, (_, i) => (
        <span
          key={i}
          data-placeholder
          className={`console-shimmer block rounded ${className}`}
          style={{ background: palette.surface }}
        />
      ))}
    </>
  );
}

/** A failed read, with its retry. */
export function ReadFailed({ text, onRetry }: { readonly text: string; readonly onRetry: () => void }) {
  return (
    <p className="flex items-center gap-2" style={{ fontSize: 12, color: palette.secondary }}>
      {text}
      <button type="button" className="underline" style={{ color: palette.warm }} onClick={onRetry}>
        Try again
      </button>
    </p>
  );
}
