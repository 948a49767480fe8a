// The settings kit's buttons, choices and fields.
import { LoaderCircle } from 'lucide-react';
import type { CSSProperties, KeyboardEvent, ReactNode } from 'react';
import { fonts, palette } from '../../lib/kit';
import { fieldSurface } from './surfaces';

export type KitTone = 'ghost' | 'primary' | 'danger';

const TONES: Readonly<Record<KitTone, CSSProperties>> = {
  ghost: { background: 'rgba(255,255,255,0.05)', border: '1px solid rgba(255,255,255,0.08)', color: palette.body },
  primary: { background: 'rgba(255,255,255,0.10)', border: '1px solid rgba(255,255,255,0.18)', color: palette.heading },
  danger: { background: 'rgba(239,68,68,0.08)', border: '1px solid rgba(239,68,68,0.25)', color: palette.red },
};

export interface KitButtonProps {
  readonly onClick?: () => void;
  readonly tone?: KitTone;
  readonly disabled?: boolean;
  readonly busy?: boolean;
  readonly type?: 'button' | 'submit';
  /** The accessible name, when the content is not text enough. */
  readonly label?: string;
  readonly small?: boolean;
  readonly title?: string;
  readonly children?: ReactNode;
}

export function KitButton({
  onClick,
  tone = 'ghost',
  disabled = false,
  busy = false,
  type = 'button',
  label,
  small = false,
  title,
  children,
}: KitButtonProps) {
  return (
    <button
      type={type}
      aria-label={label}
      aria-busy={busy || undefined}
      title={title}
      disabled={disabled || busy}
      onClick={onClick}
      className="inline-flex items-center justify-center gap-2 transition-transform motion-safe:hover:scale-[1.02] motion-safe:active:scale-[0.98] disabled:hover:scale-100"
      style={{
        ...TONES[tone],
        fontFamily: fonts.mono,
        fontSize: small ? 10.5 : 11,
        fontWeight: 700,
        letterSpacing: '0.14em',
        textTransform: 'uppercase',
        borderRadius: 8,
        padding: small ? '6px 10px' : '8px 14px',
        opacity: disabled && !busy ? 0.45 : 1,
        cursor: disabled || busy ? 'default' : 'pointer',
      }}
    >
      {busy && <LoaderCircle data-spinner size={12} className="animate-spin" aria-hidden />}
      {children}
    </button>
  );
}

export interface SegmentOption<T extends string> {
  readonly value: T;
  readonly label: string;
}

export interface SegmentedControlProps<T extends string> {
  readonly value: T | null;
  readonly options: readonly SegmentOption<T>[];
  readonly onChange: (value: T) => void;
  readonly label: string;
  readonly disabled?: boolean;
  /** "mono": equal-width buttons in small mono capitals, for choices laid out across a panel. */
  readonly look?: 'pill' | 'mono';
}

const SEGMENT_LOOKS = {
  pill: {
    row: 'inline-flex flex-wrap gap-1.5',
    button: 'rounded-lg px-3 py-1.5 text-[12px] font-medium transition-transform motion-safe:hover:scale-[1.03]',
    text: {},
    chosen: {
      color: '#ffdfc4',
      background: 'rgba(255,109,0,0.16)',
      border: '1px solid rgba(255,140,66,0.45)',
      boxShadow: '0 0 12px rgba(255,109,0,0.25)',
    },
    other: { color: palette.body, background: 'rgba(255,255,255,0.04)', border: `1px solid ${palette.border}` },
  },
  mono: {
    row: 'flex gap-1.5',
    button: 'flex-1 rounded-md px-2 py-1.5',
    text: {
      fontFamily: fonts.mono,
      fontSize: 9,
      fontWeight: 700,
      letterSpacing: '0.08em',
      textTransform: 'uppercase',
    },
    chosen: {
      color: palette.warm,
      background: 'rgba(255,109,0,0.10)',
      border: '1px solid rgba(255,109,0,0.45)',
      boxShadow: '0 0 10px rgba(255,109,0,0.2)',
    },
    other: { color: palette.muted, background: 'rgba(255,255,255,0.03)', border: `1px solid ${palette.border}` },
  },
} satisfies Record<
  string,
  { row: string; button: string; text: CSSProperties; chosen: CSSProperties; other: CSSProperties }
>;

export function SegmentedControl<T extends string>({
  value,
  options,
  onChange,
  label,
  disabled = false,
  look = 'pill',
}: SegmentedControlProps<T>) {
  const styles = SEGMENT_LOOKS[look];
  return (
    <div role="radiogroup" aria-label={label} className={styles.row}>
      {options.map((option) => {
        const chosen = option.value === value;
        return (
          <button
            key={option.value}
            type="button"
            role="radio"
            aria-checked={chosen}
            disabled={disabled}
            onClick={() => onChange(option.value)}
            className={styles.button}
            style={{ ...styles.text, ...(chosen ? styles.chosen : styles.other) }}
          >
            {option.label}
          </button>
        );
      })}
    </div>
  );
}

export interface SettingSelectProps {
  readonly value: string;
  readonly onChange: (value: string) => void;
  readonly options: readonly { value: string; label: string }[];
  readonly label: string;
  readonly style?: CSSProperties;
  readonly disabled?: boolean;
}

export function SettingSelect({ value, onChange, options, label, style, disabled }: SettingSelectProps) {
  const { background, ...surface } = fieldSurface;
  return (
    <select
      aria-label={label}
      value={value}
      disabled={disabled}
      onChange={(event) => onChange(event.target.value)}
      className="settings-select px-3 py-2 outline-none"
      style={{
        ...surface,
        backgroundColor: background as string,
        fontFamily: fonts.sans,
        fontSize: 13,
        minWidth: 180,
        color: palette.body,
        ...style,
      }}
    >
      {options.map((option) => (
        <option key={option.value} value={option.value}>
          {option.label}
        </option>
      ))}
    </select>
  );
}

export interface SettingInputProps {
  readonly value: string;
  readonly onChange: (value: string) => void;
  readonly placeholder?: string;
  readonly type?: string;
  readonly label: string;
  readonly disabled?: boolean;
  readonly autoFocus?: boolean;
  readonly mono?: boolean;
  readonly adornment?: ReactNode;
  readonly style?: CSSProperties;
  readonly maxLength?: number;
  readonly onKeyDown?: (event: KeyboardEvent<HTMLInputElement>) => void;
}

export function SettingInput({
  value,
  onChange,
  placeholder,
  type = 'text',
  label,
  disabled = false,
  autoFocus,
  mono = false,
  adornment,
  style,
  maxLength,
  onKeyDown,
}: SettingInputProps) {
  return (
    <div className="relative w-full">
      <input
        type={type}
        aria-label={label}
        value={value}
        placeholder={placeholder}
        disabled={disabled}
        autoFocus={autoFocus}
        maxLength={maxLength}
        onKeyDown={onKeyDown}
        onChange={(event) => onChange(event.target.value)}
        className="w-full px-3 py-2 outline-none"
        style={{
          ...fieldSurface,
          fontFamily: mono ? fonts.mono : fonts.sans,
          fontSize: 13,
          color: palette.heading,
          paddingRight: adornment !== undefined ? 36 : undefined,
          opacity: disabled ? 0.5 : 1,
          ...style,
        }}
      />
      {adornment !== undefined && <span className="absolute inset-y-0 right-2 flex items-center">{adornment}</span>}
    </div>
  );
}
