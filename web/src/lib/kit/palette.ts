// The interface's look as constants: views name a token, never its value.

export const fonts = {
  sans: '"Onest", -apple-system, BlinkMacSystemFont, sans-serif',
  mono: '"JetBrains Mono", monospace',
} as const;

/** The shell palette. */
export const palette = {
  accent: '#FF6D00',
  accentGlow: 'rgba(255,109,0,0.6)',
  warm: '#FF6D00',
  ember: '#FF8C42',
  soft: '#FFB07A',
  gradient: 'linear-gradient(135deg, #FF8C42, #FF6D00)',
  heading: 'rgba(255,255,255,0.97)',
  body: 'rgba(255,255,255,0.86)',
  secondary: 'rgba(255,255,255,0.72)',
  muted: 'rgba(255,255,255,0.60)',
  green: '#10b981',
  live: '#34d17a',
  liveBright: '#3DFF8B',
  amber: '#f59e0b',
  red: '#ef4444',
  brainBlue: '#4FB3FF',
  brainViolet: '#B36BFF',
  page: '#050506',
  surface: 'rgba(255,255,255,0.04)',
  border: 'rgba(255,255,255,0.08)',
  border2: 'rgba(255,255,255,0.15)',
} as const;

/** The text and status colours of the palette, for views that need no more. */
export const textPalette = {
  heading: palette.heading,
  body: palette.body,
  secondary: palette.secondary,
  muted: palette.muted,
  warm: palette.warm,
  green: palette.green,
  live: palette.live,
  liveBright: palette.liveBright,
  amber: palette.amber,
  red: palette.red,
  surface: palette.surface,
  border: palette.border,
  border2: palette.border2,
} as const;

export const accent = { accent: palette.accent } as const;

export interface Surface {
  readonly background: string;
  /** "none" for a tier without blur. */
  readonly backdropFilter: string;
}

/** Translucent tiers, from the faintest panel to the overlay behind a modal. */
export const surfaces = {
  panel: { background: 'rgba(12,12,15,0.92)', backdropFilter: 'blur(14px)' },
  card: { background: 'rgba(12,12,15,0.96)', backdropFilter: 'blur(14px)' },
  modal: { background: 'rgba(12,12,15,0.98)', backdropFilter: 'blur(16px)' },
  dropdown: { background: 'rgba(12,12,15,0.98)', backdropFilter: 'blur(16px)' },
  nav: { background: 'rgba(5,5,6,0.72)', backdropFilter: 'none' },
  overlay: { background: 'rgba(0,0,0,0.6)', backdropFilter: 'blur(4px)' },
} as const satisfies Record<string, Surface>;

export const shadows = {
  glow: '0 0 12px rgba(255,109,0,0.12)',
  modal: '0 20px 60px rgba(0,0,0,0.5)',
  dropdown: '0 8px 32px rgba(0,0,0,0.5)',
} as const;

export const elevation = {
  raised: {
    background: '#141419',
    border: '1px solid rgba(255,255,255,0.08)',
    boxShadow: 'inset 0 1px 0 rgba(255,255,255,0.04), 0 4px 14px rgba(0,0,0,0.4)',
  },
} as const;

/**
 * The console text scale: the palette's key names at lower contrast. A view
 * uses this scale or the palette, never both headings.
 */
export const tokens = {
  heading: 'rgba(255,255,255,0.94)',
  body: 'rgba(255,255,255,0.62)',
  secondary: 'rgba(255,255,255,0.45)',
  muted: 'rgba(255,255,255,0.34)',
  warm: '#FF6D00',
  pink: '#FF6B8A',
  gold: '#FFD166',
  green: '#10b981',
  amber: '#f59e0b',
  red: '#ef4444',
  surface: 'rgba(255,255,255,0.04)',
  border: 'rgba(255,255,255,0.08)',
} as const;

export const kitGlass = {
  consoleGlass: 'linear-gradient(131deg, rgba(24,24,30,0.54) 0%, rgba(10,10,13,0.66) 100%)',
} as const;

/** Behind the signed-in page: the world's dark glow, and the flat page of business workspaces and views. */
export const shellBackgrounds = {
  world: 'radial-gradient(ellipse at 50% 40%, #070606, #08080a)',
  flat: 'rgb(10,10,12)',
} as const;

/** The business module's colours: the shell's warm, green, red and amber, with a blue, a purple and a faint muted. */
export const businessPalette = {
  warm: palette.warm,
  green: palette.green,
  red: palette.red,
  amber: palette.amber,
  blue: '#3b82f6',
  purple: '#8B5CF6',
  muted: 'rgba(255,255,255,0.25)',
} as const;
