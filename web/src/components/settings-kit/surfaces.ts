// The settings kit's surfaces and text styles as plain style records, over the
// interface palette, and the small style sheet the settings window injects.
import type { CSSProperties } from 'react';
import { fonts, palette } from '../../lib/kit';

const glassBlur = (px: number, saturation: number) => `blur(${px}px) saturate(${saturation})`;

export const worldGlass: CSSProperties = {
  background: 'linear-gradient(180deg, rgba(255,255,255,0.045) 0%, rgba(12,12,15,0.55) 40%, rgba(12,12,15,0.72) 100%)',
  backdropFilter: glassBlur(22, 1.3),
  WebkitBackdropFilter: glassBlur(22, 1.3),
  border: '1px solid rgba(255,255,255,0.10)',
  borderRadius: 14,
  boxShadow: 'inset 0 1px 0 rgba(255,255,255,0.10), 0 8px 24px rgba(0,0,0,0.45)',
};

export const headerGlass: CSSProperties = {
  background: 'linear-gradient(180deg, rgba(12,12,15,0.66), rgba(12,12,15,0.80))',
  backdropFilter: glassBlur(24, 1.25),
  WebkitBackdropFilter: glassBlur(24, 1.25),
  border: '1px solid rgba(255,255,255,0.10)',
  borderRadius: 9,
};

export const panelSurface: CSSProperties = {
  background: 'linear-gradient(90deg, rgba(12,12,15,0.80), rgba(12,12,15,0.66))',
  backdropFilter: headerGlass.backdropFilter,
  WebkitBackdropFilter: headerGlass.backdropFilter,
  border: `1px solid ${palette.border}`,
  borderRadius: 9,
  boxShadow: 'inset 0 1px 0 rgba(255,255,255,0.08)',
};

export const headerStrip: CSSProperties = {
  height: 44,
  borderBottom: '1px solid rgba(255,255,255,0.08)',
};

export const fieldSurface: CSSProperties = {
  background: 'rgba(255,255,255,0.03)',
  border: '1px solid rgba(255,255,255,0.08)',
  borderRadius: 9,
  boxShadow: 'inset 0 1px 0 rgba(255,255,255,0.04)',
};

/** "#rrggbb" and an alpha of two hex digits; other colour forms are used as they are. */
const hexAlpha = (color: string, alpha: string) => (/^#[0-9a-f]{6}$/i.test(color) ? `${color}${alpha}` : color);

export function glowWash(color: string): CSSProperties {
  return {
    position: 'absolute',
    inset: 0,
    pointerEvents: 'none',
    background: `radial-gradient(ellipse at 0% 50%, ${hexAlpha(color, '14')}, transparent 70%)`,
    transition: 'background 0.4s ease',
  };
}

export function tintChip(color: string, strong: boolean): CSSProperties {
  return {
    border: `1px solid ${hexAlpha(color, strong ? 'bf' : '61')}`,
    background: `color-mix(in srgb, ${color} ${strong ? 24 : 12}%, rgba(0,0,0,0.3))`,
    boxShadow: strong ? `0 0 26px ${hexAlpha(color, '73')}` : `0 0 14px ${hexAlpha(color, '2e')}`,
  };
}

export const bodyText: CSSProperties = { fontFamily: fonts.sans, fontSize: 13, lineHeight: 1.55, color: palette.body };
export const hintText: CSSProperties = { ...bodyText, fontSize: 12, color: palette.muted };
export const monoCaption: CSSProperties = {
  fontFamily: fonts.mono,
  fontSize: 11,
  letterSpacing: '0.06em',
  color: palette.secondary,
};
export const monoEyebrow: CSSProperties = {
  fontFamily: fonts.mono,
  fontSize: 10.5,
  letterSpacing: '0.16em',
  textTransform: 'uppercase',
  color: palette.muted,
};
export const bigNumber: CSSProperties = {
  fontFamily: fonts.mono,
  fontWeight: 700,
  letterSpacing: '-0.02em',
  fontVariantNumeric: 'tabular-nums',
};

export const SETTINGS_CSS = `
.settings-scroll { scrollbar-width: none; }
.settings-scroll::-webkit-scrollbar { display: none; }
.settings-select {
  appearance: none;
  -webkit-appearance: none;
  background-image:
    linear-gradient(45deg, transparent 50%, rgba(255,255,255,0.6) 50%),
    linear-gradient(135deg, rgba(255,255,255,0.6) 50%, transparent 50%);
  background-position: calc(100% - 16px) 50%, calc(100% - 11px) 50%;
  background-size: 5px 5px, 5px 5px;
  background-repeat: no-repeat;
  padding-right: 30px;
}
.settings-select option { background: #0c0c0f; color: rgba(255,255,255,0.86); }
`;
