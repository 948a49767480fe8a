// The settings kit's switch and the row that holds one.
import type { ReactNode } from 'react';
import { fonts, palette } from '../../lib/kit';
import { SettingRow } from './labels';

export interface ToggleSwitchProps {
  readonly enabled: boolean;
  readonly onClick: () => void;
  readonly disabled?: boolean;
  readonly label: string;
  readonly color?: string;
}

export function ToggleSwitch({ enabled, onClick, disabled = false, label, color = palette.live }: ToggleSwitchProps) {
  return (
    <button
      type="button"
      role="switch"
      aria-checked={enabled}
      aria-label={label}
      disabled={disabled}
      onClick={onClick}
      className="flex items-center gap-2"
      style={{ opacity: disabled ? 0.4 : 1, cursor: disabled ? 'not-allowed' : 'pointer' }}
    >
      <span
        aria-hidden
        style={{ fontFamily: fonts.mono, fontSize: 10, fontWeight: 700, color: enabled ? color : palette.red }}
      >
        {enabled ? 'ON' : 'OFF'}
      </span>
      <span
        aria-hidden
        className="relative block rounded-full"
        style={{
          width: 28,
          height: 14,
          background: enabled ? `color-mix(in srgb, ${color} 35%, transparent)` : 'rgba(255,255,255,0.08)',
          border: `1px solid ${enabled ? color : 'rgba(255,255,255,0.15)'}`,
        }}
      >
        <span
          data-knob
          className="absolute rounded-full transition-[left] duration-150 motion-reduce:transition-none"
          style={{
            width: 10,
            height: 8,
            top: 2,
            left: enabled ? 13 : 2,
            background: enabled ? color : 'rgba(255,255,255,0.6)',
          }}
        />
      </span>
    </button>
  );
}

export interface ToggleRowProps {
  readonly label: ReactNode;
  readonly hint?: ReactNode;
  readonly checked: boolean;
  readonly onChange: (next: boolean) => void;
  readonly disabled?: boolean;
}

export function ToggleRow({ label, hint, checked, onChange, disabled }: ToggleRowProps) {
  return (
    <SettingRow label={label} hint={hint}>
      <ToggleSwitch
        enabled={checked}
        onClick={() => onChange(!checked)}
        disabled={disabled}
        label={typeof label === 'string' ? label : 'toggle'}
      />
    </SettingRow>
  );
}
