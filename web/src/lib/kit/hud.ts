// The HUD look of the memory views: glass panels, their focus ring and hover
// fill, and the text styles and entry animations HUD views share.
import type { CSSProperties } from 'react';
import { fonts, kitGlass, palette } from './palette';
import { withAlpha } from './with-alpha';

export const hudPanel: CSSProperties = {
  background: kitGlass.consoleGlass,
  backdropFilter: 'blur(10px) saturate(1.05)',
  WebkitBackdropFilter: 'blur(10px) saturate(1.05)',
  border: `1px solid ${withAlpha(palette.heading, 0.1)}`,
  boxShadow: `inset 0 1px 0 ${withAlpha(palette.heading, 0.08)}, 0 6px 18px ${withAlpha(palette.page, 0.4)}`,
};

export const hudPanelActive: CSSProperties = {
  ...hudPanel,
  border: `1px solid ${withAlpha(palette.accent, 0.4)}`,
  boxShadow: `inset 0 1px 0 ${withAlpha(palette.heading, 0.1)}, 0 6px 18px ${withAlpha(palette.page, 0.4)}`,
};

/** Custom properties a HUD root sets; its controls' classes read them. */
export const hudProperties = {
  '--brain-focus': withAlpha(palette.accent, 0.42),
  '--brain-hover': withAlpha(palette.heading, 0.07),
  '--brain-placeholder': withAlpha(palette.heading, 0.34),
} as const;

export const hudFocusRing =
  'outline-none focus-visible:[outline:1.5px_solid_var(--brain-focus)] focus-visible:[outline-offset:2px]';
export const hudHover = 'hover:bg-[var(--brain-hover)]';

export const hudLabel: CSSProperties = {
  fontFamily: fonts.sans,
  fontSize: 12,
  fontWeight: 500,
  letterSpacing: '-0.005em',
  color: palette.muted,
};

export function hudProse(size: number, color: string): CSSProperties {
  return { fontFamily: fonts.sans, fontSize: size, fontWeight: size >= 14 ? 600 : 400, lineHeight: 1.45, color };
}

export function hudNumeric(size: number, color: string): CSSProperties {
  return { fontFamily: fonts.mono, fontSize: size, fontWeight: 600, fontVariantNumeric: 'tabular-nums', color };
}

const HUD_CURVE = 'cubic-bezier(0.2, 0.9, 0.3, 1)';

/** One style text, injected once by the HUD views that animate. */
export const hudKeyframes = `
@keyframes brain-sliver-in { from { opacity: 0; transform: translateY(6px); } to { opacity: 1; transform: translateY(0); } }
@keyframes brain-tick { from { opacity: 0; transform: translateY(-3px); } to { opacity: 1; transform: translateY(0); } }
@keyframes brain-fade-in { from { opacity: 0; } to { opacity: 1; } }
.brain-sliver-in { animation: brain-sliver-in 260ms ${HUD_CURVE} both; }
.brain-tick { display: inline-block; animation: brain-tick 220ms ${HUD_CURVE} both; }
@media (prefers-reduced-motion: reduce) {
  .brain-sliver-in { animation: brain-fade-in 200ms linear both; }
  .brain-tick { animation: brain-fade-in 160ms linear both; }
}
`;

export const brainHudStyle = {
  hudPanel,
  hudPanelActive,
  hudProperties,
  hudFocusRing,
  hudHover,
  hudLabel,
  hudProse,
  hudNumeric,
  hudKeyframes,
} as const;
