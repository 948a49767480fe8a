// The settings kit's status lines, dot and folding section.
import { ChevronRight, CircleAlert, LoaderCircle, type LucideIcon } from 'lucide-react';
import { useId, useState, type ReactNode } from 'react';
import { fonts, palette } from '../../lib/kit';
import { SectionLabel } from './labels';

export function ErrorLine({ text }: { text: ReactNode }) {
  return (
    <p
      role="alert"
      className="flex items-center gap-1.5"
      style={{ fontFamily: fonts.mono, fontSize: 11.5, color: palette.red }}
    >
      <CircleAlert size={12} aria-hidden className="shrink-0" />
      {text}
    </p>
  );
}

export function LoadingLine({ text = 'Loading…' }: { text?: string }) {
  return (
    <p
      role="status"
      aria-live="polite"
      className="flex items-center gap-2"
      style={{ fontSize: 12, color: palette.muted }}
    >
      <LoaderCircle size={12} aria-hidden className="animate-spin" />
      {text}
    </p>
  );
}

export function StatusDot({ on, color = palette.accent }: { on: boolean; color?: string }) {
  return (
    <span
      aria-hidden
      className="inline-block shrink-0 rounded-full"
      style={{
        width: 7,
        height: 7,
        background: on ? color : 'rgba(255,255,255,0.28)',
        boxShadow: on ? `0 0 9px ${color}` : undefined,
      }}
    />
  );
}

export interface CollapsibleSectionProps {
  readonly title: ReactNode;
  readonly icon?: LucideIcon;
  readonly summary?: ReactNode;
  readonly children?: ReactNode;
  readonly defaultOpen?: boolean;
  readonly tone?: 'normal' | 'danger';
}

export function CollapsibleSection({
  title,
  icon,
  summary,
  children,
  defaultOpen = false,
  tone = 'normal',
}: CollapsibleSectionProps) {
  const [open, setOpen] = useState(defaultOpen);
  // The body mounts on first opening (its data loads then) and stays for the closing animation.
  const [visited, setVisited] = useState(defaultOpen);
  const bodyId = useId();
  const danger = tone === 'danger';
  return (
    <section data-tone={tone}>
      <button
        type="button"
        aria-expanded={open}
        aria-controls={bodyId}
        onClick={() => {
          setOpen(!open);
          setVisited(true);
        }}
        className="flex w-full items-center gap-2 py-1 text-left"
      >
        <ChevronRight
          size={14}
          aria-hidden
          className="shrink-0 transition-transform duration-200 motion-reduce:transition-none"
          style={{ color: danger ? palette.red : palette.warm, transform: open ? 'rotate(90deg)' : undefined }}
        />
        <span className="flex-1" style={danger ? { color: palette.red } : undefined}>
          <SectionLabel icon={icon} text={title} muted={!open && !danger} />
        </span>
        {summary !== undefined && <span style={{ fontSize: 12, color: palette.muted }}>{summary}</span>}
      </button>
      <div
        id={bodyId}
        className="grid transition-[grid-template-rows,opacity] duration-200 motion-reduce:transition-opacity"
        style={{ gridTemplateRows: open ? '1fr' : '0fr', opacity: open ? 1 : 0 }}
        inert={!open}
      >
        <div className="min-h-0 overflow-hidden">
          <div className="pt-3">{visited && children}</div>
        </div>
      </div>
    </section>
  );
}
