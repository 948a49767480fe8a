// Small pieces the machine pane's rows share: a switch, a badge, a pager, a row frame,
// the browser bridge's pairing code.
import type { ReactNode } from 'react';
import { palette } from '../../../lib/kit';
import { codeLine, type PairingCode } from '../hooks/browser-text';

export function Switch({
  checked,
  label,
  disabled,
  onChange,
}: {
  readonly checked: boolean;
  readonly label: string;
  readonly disabled?: boolean;
  readonly onChange: () => void;
}) {
  return (
    <button
      type="button"
      role="switch"
      aria-checked={checked}
      aria-label={label}
      disabled={disabled}
      onClick={onChange}
      className="relative h-5 w-9 shrink-0 rounded-full transition-colors disabled:opacity-50"
      style={{ background: checked ? palette.accent : palette.border2 }}
    >
      <span
        className="absolute top-0.5 h-4 w-4 rounded-full transition-[left]"
        style={{ left: checked ? 18 : 2, background: palette.heading }}
      />
    </button>
  );
}

export function Badge({ children }: { readonly children: ReactNode }) {
  return (
    <span
      className="rounded px-1.5 py-0.5 text-[11px] uppercase tracking-[0.06em]"
      style={{ border: `1px solid ${palette.border2}`, color: palette.secondary }}
    >
      {children}
    </span>
  );
}

export function Pager({
  page,
  count,
  previous,
  next,
}: {
  readonly page: number;
  readonly count: number;
  readonly previous: () => void;
  readonly next: () => void;
}) {
  if (count <= 1) return null;
  return (
    <div className="flex items-center gap-2 text-xs" style={{ color: palette.secondary }}>
      <button type="button" onClick={previous} disabled={page === 0} aria-label="Previous page">
        ‹
      </button>
      <span>
        {page + 1} / {count}
      </span>
      <button type="button" onClick={next} disabled={page === count - 1} aria-label="Next page">
        ›
      </button>
    </div>
  );
}

export function PaneRow({
  title,
  dimmed = false,
  children,
}: {
  readonly title: string;
  readonly dimmed?: boolean;
  readonly children: ReactNode;
}) {
  return (
    <div
      className="flex flex-col gap-2"
      role="group"
      aria-label={title}
      data-dimmed={dimmed || undefined}
      style={{ opacity: dimmed ? 0.5 : 1 }}
    >
      <div className="text-sm font-semibold" style={{ color: palette.heading }}>
        {title}
      </div>
      {children}
    </div>
  );
}

export const hintStyle = { color: palette.muted } as const;
export const errorStyle = { color: palette.red } as const;

/** "Pairing code" and the code, why there is none, or that it is still coming. */
export function PairingCodeLine({ code }: { readonly code: PairingCode }) {
  return (
    <div className="flex items-baseline gap-2 text-xs">
      <span style={hintStyle}>Pairing code</span>
      <span
        className={code.kind === 'ready' ? 'font-mono text-sm' : undefined}
        style={code.kind === 'failed' ? errorStyle : { color: palette.heading }}
        data-pairing-code
      >
        {codeLine(code)}
      </span>
    </div>
  );
}
