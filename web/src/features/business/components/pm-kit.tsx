// The pieces every business view is built from: the page frame, the search
// field, the filter chips, tags, sections, labelled rows and compact cards.
import type { ReactNode } from 'react';
import { ArrowLeft, Search } from 'lucide-react';
import { TextInput } from '../../../components/ui';
import { businessPalette as colors, palette, withAlpha } from '../../../lib/kit';
import { hasValue, type RowValue } from '../hooks/pm-format';

export function PmPage({ children }: { readonly children: ReactNode }) {
  return <div className="flex h-full flex-col gap-4 overflow-y-auto p-6 [scrollbar-width:thin]">{children}</div>;
}

export function PmHeader({ title, children }: { readonly title: ReactNode; readonly children?: ReactNode }) {
  return (
    <header className="flex flex-wrap items-center gap-3">
      <h1 className="text-xl font-semibold" style={{ color: palette.heading }}>
        {title}
      </h1>
      {children}
    </header>
  );
}

export function PmSearch({
  value,
  onChange,
  placeholder,
}: {
  readonly value: string;
  readonly onChange: (next: string) => void;
  readonly placeholder: string;
}) {
  return (
    <div className="relative w-full max-w-md">
      <Search
        size={14}
        aria-hidden
        className="absolute top-1/2 left-3 -translate-y-1/2"
        style={{ color: palette.muted }}
      />
      <TextInput
        label={placeholder}
        placeholder={placeholder}
        value={value}
        onChange={(event) => onChange(event.target.value)}
        className="rounded-[var(--r-sm)] border py-2 pr-3 pl-8 text-sm"
        style={{ background: 'var(--panel-2)', borderColor: palette.border2 }}
      />
    </div>
  );
}

export function PmChip({
  label,
  count,
  color,
  chosen,
  onClick,
}: {
  readonly label: string;
  readonly count?: number;
  readonly color: string;
  readonly chosen: boolean;
  readonly onClick: () => void;
}) {
  return (
    <button
      type="button"
      aria-pressed={chosen}
      onClick={onClick}
      className="flex items-center gap-1.5 rounded-full border px-3 py-1 text-xs font-medium"
      style={{
        color: chosen ? color : palette.secondary,
        borderColor: chosen ? withAlpha(color, 0.5) : palette.border,
        background: chosen ? withAlpha(color, 0.12) : 'transparent',
      }}
    >
      {label}
      {count !== undefined && <span style={{ opacity: 0.8 }}>{count}</span>}
    </button>
  );
}

export function PmTag({ color, children }: { readonly color: string; readonly children: ReactNode }) {
  return (
    <span
      className="inline-flex items-center rounded px-1.5 py-0.5 text-[11px] font-medium capitalize"
      style={{ color, background: withAlpha(color, 0.14) }}
    >
      {children}
    </span>
  );
}

export function PmSection({ title, children }: { readonly title: string; readonly children: ReactNode }) {
  return (
    <section aria-label={title} className="flex flex-col gap-2">
      <h2 className="text-xs font-semibold tracking-wider uppercase" style={{ color: palette.muted }}>
        {title}
      </h2>
      {children}
    </section>
  );
}

/** Labelled rows: a row without a value (missing, empty text or false) is left out. */
export function PmRows({
  rows,
}: {
  readonly rows: ReadonlyArray<{ readonly label: string; readonly value: RowValue; readonly emphasised?: boolean }>;
}) {
  return (
    <dl className="flex flex-col gap-1 text-sm">
      {rows
        .filter((row) => hasValue(row.value))
        .map((row) => (
          <div key={row.label} className="flex justify-between gap-4">
            <dt style={{ color: palette.muted }}>{row.label}</dt>
            <dd
              className={row.emphasised ? 'font-semibold' : undefined}
              style={{ color: row.emphasised ? colors.red : palette.body }}
            >
              {String(row.value)}
            </dd>
          </div>
        ))}
    </dl>
  );
}

export function PmCard({
  children,
  onClick,
  label,
}: {
  readonly children: ReactNode;
  readonly onClick?: () => void;
  readonly label?: string;
}) {
  const style = { background: palette.surface, border: `1px solid ${palette.border}` };
  const className = 'flex w-full flex-col gap-1 rounded-lg p-3 text-left text-sm';
  return onClick ? (
    <button
      type="button"
      aria-label={label}
      onClick={onClick}
      className={`${className} hover:bg-white/5`}
      style={style}
    >
      {children}
    </button>
  ) : (
    <div className={className} style={style}>
      {children}
    </div>
  );
}

export function PmBack({ label = 'Back', onClick }: { readonly label?: string; readonly onClick: () => void }) {
  return (
    <button
      type="button"
      onClick={onClick}
      className="flex items-center gap-1 self-start text-sm"
      style={{ color: palette.secondary }}
    >
      <ArrowLeft size={14} aria-hidden /> {label}
    </button>
  );
}

/** A quiet line: loading, empty and failure texts. */
export function PmNote({ children, failure = false }: { readonly children: ReactNode; readonly failure?: boolean }) {
  return (
    <p
      role={failure ? 'alert' : undefined}
      className="py-6 text-center text-sm"
      style={{ color: failure ? colors.red : palette.muted }}
    >
      {children}
    </p>
  );
}
