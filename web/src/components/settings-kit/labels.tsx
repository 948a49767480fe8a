// Headings and rows of the settings kit.
import type { CSSProperties, ReactNode } from 'react';
import type { LucideIcon } from 'lucide-react';
import { fonts, palette } from '../../lib/kit';
import { hintText } from './surfaces';

export function SectionLabel({
  icon: Icon,
  text,
  muted = false,
}: {
  icon?: LucideIcon;
  text: ReactNode;
  muted?: boolean;
}) {
  const color = muted ? palette.muted : palette.secondary;
  return (
    <span
      className="flex items-center gap-2"
      style={{
        fontFamily: fonts.mono,
        fontSize: 11,
        fontWeight: 700,
        letterSpacing: '0.2em',
        textTransform: 'uppercase',
        color,
      }}
    >
      <span aria-hidden style={{ width: 18, height: 1, background: color }} />
      {Icon && <Icon size={12} aria-hidden />}
      {text}
    </span>
  );
}

export interface SettingsFrameProps {
  readonly title: ReactNode;
  readonly icon?: LucideIcon;
  readonly right?: ReactNode;
  readonly children?: ReactNode;
  readonly id?: string;
  readonly className?: string;
  readonly style?: CSSProperties;
}

export function SettingsFrame({ title, icon, right, children, id, className, style }: SettingsFrameProps) {
  return (
    <section id={id} className={`settings-frame flex flex-col gap-3.5 ${className ?? ''}`} style={style}>
      <div className="flex min-h-6 items-center justify-between gap-3">
        <SectionLabel icon={icon} text={title} />
        {right}
      </div>
      <div className="flex flex-col gap-3">{children}</div>
    </section>
  );
}

export interface SettingRowProps {
  readonly label: ReactNode;
  readonly value?: ReactNode;
  readonly hint?: ReactNode;
  readonly children?: ReactNode;
  readonly mono?: boolean;
}

export function SettingRow({ label, value, hint, children, mono = true }: SettingRowProps) {
  return (
    <div className="flex min-h-7 items-center justify-between gap-4">
      <div className="min-w-0">
        <div style={{ fontFamily: fonts.sans, fontSize: 13, color: palette.body }}>{label}</div>
        {hint !== undefined && <div style={{ ...hintText, lineHeight: 1.45 }}>{hint}</div>}
      </div>
      <div className="flex shrink-0 items-center gap-2.5">
        {value !== undefined && (
          <span
            className="text-right"
            style={{ fontSize: 12.5, color: palette.heading, fontFamily: mono ? fonts.mono : fonts.sans }}
          >
            {value}
          </span>
        )}
        {children}
      </div>
    </div>
  );
}

export function PaneHeader({ title, line, right }: { title: ReactNode; line?: ReactNode; right?: ReactNode }) {
  return (
    <header className="flex items-start justify-between gap-4">
      <div className="min-w-0">
        <h2 style={{ fontFamily: fonts.sans, fontSize: 17, fontWeight: 600, color: palette.heading }}>{title}</h2>
        {line !== undefined && <p style={{ fontSize: 12.5, color: palette.muted, marginTop: 2 }}>{line}</p>}
      </div>
      {right}
    </header>
  );
}

export function Divider() {
  return <div role="separator" style={{ height: 1, background: 'rgba(255,255,255,0.07)' }} />;
}
