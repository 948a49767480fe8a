// What the card widgets share: the status dot, the empty and failure lines,
// the loading placeholder and the relative times.
import type { CSSProperties, ReactNode } from 'react';
import { tokens } from '../../lib/kit';
import { ageText } from '../../lib/schema-widget/relative-time';

export type DotState = 'ok' | 'warn' | 'error' | 'idle' | 'working' | 'offline';

const DOTS: Record<DotState, { colour: string; glow?: boolean; pulse?: boolean }> = {
  ok: { colour: tokens.green, glow: true },
  warn: { colour: tokens.amber, pulse: true },
  error: { colour: tokens.red },
  idle: { colour: tokens.green },
  working: { colour: tokens.amber, pulse: true },
  offline: { colour: 'rgba(255,255,255,0.15)' },
};

export function StatusDot({ state, colour }: { readonly state?: DotState; readonly colour?: string }) {
  const look = DOTS[state ?? 'idle'];
  const fill = colour ?? look.colour;
  const style: CSSProperties = {
    width: 6,
    height: 6,
    borderRadius: 999,
    flexShrink: 0,
    background: fill,
    boxShadow: look.glow && colour === undefined ? `0 0 6px ${fill}` : undefined,
  };
  return (
    <span
      data-dot={state ?? 'colour'}
      aria-hidden
      className={look.pulse && colour === undefined ? 'animate-pulse' : undefined}
      style={style}
    />
  );
}

export function EmptyLine({ children }: { readonly children: ReactNode }) {
  return (
    <p className="px-4 py-6 text-center text-[11px]" style={{ color: tokens.muted }}>
      {children}
    </p>
  );
}

export function FailureLine({ text, onRetry }: { readonly text: string; readonly onRetry?: () => void }) {
  return (
    <div role="alert" className="flex flex-col items-center gap-2 px-4 py-6 text-center">
      <p className="text-[11px]" style={{ color: tokens.red }}>
        {text}
      </p>
      {onRetry && (
        <button
          type="button"
          onClick={onRetry}
          className="rounded px-2.5 py-1 text-[11px]"
          style={{ color: tokens.heading, border: `1px solid ${tokens.border}`, background: tokens.surface }}
        >
          Retry
        </button>
      )}
    </div>
  );
}

export function LoadingRows({ rows = 3 }: { readonly rows?: number }) {
  return (
    <div data-placeholder aria-hidden className="flex flex-col gap-2 px-4 py-3">
      {Array.from({ length: rows }, (_, i) => (
        <div key={i} className="h-3.5 animate-pulse rounded" style={{ background: tokens.surface }} />
      ))}
    </div>
  );
}

/** "now", minutes, hours or days; "" for an unreadable time. */
export const ago = (iso: unknown, now: number) => ageText(iso, now) ?? '';

/** The error console's wording: "just now", else the age followed by " ago". */
export const errorAge = (iso: unknown, now: number) => {
  const age = ageText(iso, now);
  if (age === null) return '';
  return age === 'now' ? 'just now' : `${age} ago`;
};

/** A text field of a card's config, or `fallback`. */
export const configText = (config: Readonly<Record<string, unknown>>, key: string, fallback = ''): string => {
  const value = config[key];
  return typeof value === 'string' && value !== '' ? value : fallback;
};

/** The card's frame fills its cell. */
export const fill: CSSProperties = { height: '100%' };

/** Small row text. */
export const rowText = (colour: string = tokens.body): CSSProperties => ({ fontSize: 11, color: colour });
