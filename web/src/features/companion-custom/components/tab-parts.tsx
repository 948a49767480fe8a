// What the four custom tabs share: the heading, the load states and the choice card.
import { Check } from 'lucide-react';
import type { ReactNode } from 'react';
import { ErrorLine, LoadingLine } from '../../../components/settings-kit';
import { fonts, palette } from '../../../lib/kit';

export function TabHeading({ title, text, accent }: { title: string; text: string; accent: string }) {
  return (
    <div className="flex flex-col gap-1.5">
      <h3
        style={{
          fontFamily: fonts.mono,
          fontSize: 9,
          fontWeight: 700,
          letterSpacing: '0.18em',
          textTransform: 'uppercase',
          color: accent,
        }}
      >
        {title}
      </h3>
      <p style={{ fontFamily: fonts.sans, fontSize: 12, lineHeight: 1.6, color: palette.body }}>{text}</p>
    </div>
  );
}

/** The load states of a tab's data, or its content once everything arrived. */
export function Loaded({ pending, failed, children }: { pending: boolean; failed: boolean; children: ReactNode }) {
  if (failed) return <ErrorLine text="Couldn't load this companion's setup — try again in a moment." />;
  if (pending) return <LoadingLine />;
  return <>{children}</>;
}

export interface ChoiceCardProps {
  readonly title: string;
  readonly blurb: string;
  readonly chosen: boolean;
  readonly disabled: boolean;
  readonly accent: string;
  readonly onPick: () => void;
}

export function ChoiceCard({ title, blurb, chosen, disabled, accent, onPick }: ChoiceCardProps) {
  return (
    <button
      type="button"
      aria-pressed={chosen}
      disabled={disabled}
      onClick={onPick}
      className="flex w-full items-start gap-3 rounded-[10px] px-3 py-2.5 text-left"
      style={{
        border: `1px solid ${chosen ? accent : 'rgba(255,255,255,0.08)'}`,
        background: 'rgba(255,255,255,0.02)',
        cursor: disabled ? 'not-allowed' : 'pointer',
      }}
    >
      <span
        aria-hidden
        className="mt-0.5 flex shrink-0 items-center justify-center rounded-full"
        style={{
          width: 16,
          height: 16,
          border: `1px solid ${chosen ? accent : 'rgba(255,255,255,0.25)'}`,
          color: accent,
        }}
      >
        {chosen && <Check size={10} strokeWidth={3} />}
      </span>
      <span className="flex flex-col gap-0.5">
        <span style={{ fontFamily: fonts.mono, fontSize: 11, fontWeight: 700, color: palette.heading }}>{title}</span>
        <span style={{ fontSize: 11.5, lineHeight: 1.5, color: palette.muted }}>{blurb}</span>
      </span>
    </button>
  );
}
