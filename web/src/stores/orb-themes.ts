// The colours of every agent's orb and its accent in the interface: one table
// keyed by agent id and by lower-case agent name, filled from the built-in
// entries, from each companion's chosen colour, or from a colour derived from
// its name. Views that colour by theme re-read when the version changes.
import { create } from 'zustand';
import { pageStorage } from '../lib/page/page-storage';

export interface OrbTheme {
  readonly equator: string;
  readonly pole: string;
  readonly accent: string;
  readonly brightness: number;
  /** The sea's highlight; only the product theme has one, the others use `equator`. */
  readonly crest?: string;
}

export const ORCHESTRATOR_LOOK_KEY = 'olvy_orchestrator_look';
/** The registry key of the worker orbs' theme. */
export const WORKER_THEME_ID = 'worker';

export const PRODUCT_THEME: OrbTheme = {
  equator: '#ff8a12',
  pole: '#ff6d00',
  accent: '#FF6D00',
  brightness: 1,
  crest: '#ffb627',
};

const BUILT_IN: ReadonlyArray<readonly [string, OrbTheme]> = [
  ['olvy', PRODUCT_THEME],
  ['engineer', { equator: '#00b4d8', pole: '#0077b6', accent: '#48cae4', brightness: 0.95 }],
  ['researcher', { equator: '#8338ec', pole: '#3a86ff', accent: '#b5179e', brightness: 0.95 }],
  ['marketer', { equator: '#ff6b6b', pole: '#ffd166', accent: '#ef476f', brightness: 0.95 }],
  ['brain', { equator: '#8b83e8', pole: '#5b4fc4', accent: '#a99bff', brightness: 0.9 }],
  ['marketplace', { equator: '#5fc4b8', pole: '#2f8f82', accent: '#7cdccb', brightness: 0.9 }],
];

// A companion with one of these names would otherwise recolour the world's
// occupants, every worker orb, or (not being the lead) the product theme.
const RESERVED_NAMES = new Set(['brain', 'marketplace', 'worker']);

/** The colour a lead gets the product theme for, as an older default. */
const OLD_LEAD_COLOR = '#ff6b35';

const themes = new Map<string, OrbTheme>(BUILT_IN);

interface ThemeVersion {
  version: number;
  bump(): void;
}

export const useOrbThemeVersion = create<ThemeVersion>()((set) => ({
  version: 0,
  bump: () => set((state) => ({ version: state.version + 1 })),
}));

// --- Colours -----------------------------------------------------------------

type Rgb = readonly [number, number, number];

/** "#rrggbb" in any case, blanks around allowed; null for anything else. */
export function normalizeColor(color: string | null | undefined): string | null {
  if (typeof color !== 'string') return null;
  const text = color.trim().toLowerCase();
  return /^#[0-9a-f]{6}$/.test(text) ? text : null;
}

const toRgb = (hex: string): Rgb => [1, 3, 5].map((at) => parseInt(hex.slice(at, at + 2), 16) / 255) as unknown as Rgb;

function toHex([r, g, b]: Rgb): string {
  const part = (v: number) =>
    Math.round(Math.min(1, Math.max(0, v)) * 255)
      .toString(16)
      .padStart(2, '0');
  return `#${part(r)}${part(g)}${part(b)}`;
}

function rgbToHsl([r, g, b]: Rgb): Rgb {
  const max = Math.max(r, g, b);
  const min = Math.min(r, g, b);
  const l = (max + min) / 2;
  if (max === min) return [0, 0, l];
  const d = max - min;
  const s = l > 0.5 ? d / (2 - max - min) : d / (max + min);
  const h = max === r ? (g - b) / d + (g < b ? 6 : 0) : max === g ? (b - r) / d + 2 : (r - g) / d + 4;
  return [h / 6, s, l];
}

function hslToRgb([h, s, l]: Rgb): Rgb {
  if (s === 0) return [l, l, l];
  const q = l < 0.5 ? l * (1 + s) : l + s - l * s;
  const p = 2 * l - q;
  const channel = (t0: number) => {
    const t = t0 < 0 ? t0 + 1 : t0 > 1 ? t0 - 1 : t0;
    if (t < 1 / 6) return p + (q - p) * 6 * t;
    if (t < 1 / 2) return q;
    if (t < 2 / 3) return p + (q - p) * (2 / 3 - t) * 6;
    return p;
  };
  return [channel(h + 1 / 3), channel(h), channel(h - 1 / 3)];
}

/** The 32-bit string hash the world uses for names and task ids (h = h × 31 + code unit, wrapping). */
export function hashText(text: string): number {
  let h = 0;
  for (let i = 0; i < text.length; i += 1) h = (Math.imul(h, 31) + text.charCodeAt(i)) | 0;
  return h;
}

/** The colour of a companion that chose none: a hue from its name, at saturation 0.7 and lightness 0.5. */
export function colorFromName(name: string): string {
  const hue = (Math.abs(hashText(name)) % 360) / 360;
  return toHex(hslToRgb([hue, 0.7, 0.5]));
}

/** A theme from one colour; text that is not "#rrggbb" gives the product theme. */
export function themeFromColor(color: string): OrbTheme {
  const hex = normalizeColor(color);
  if (!hex) return PRODUCT_THEME;
  const [h, s, l] = rgbToHsl(toRgb(hex));
  return { equator: hex, pole: toHex(hslToRgb([h, s * 0.8, l * 0.7])), accent: hex, brightness: 0.95 };
}

/** A colour's hue, saturation and lightness, each 0 to 1. */
export const hexToHsl = (hex: string): readonly [number, number, number] => rgbToHsl(toRgb(hex));

export const hexFromHsl = (hsl: readonly [number, number, number]): string => toHex(hslToRgb([hsl[0], hsl[1], hsl[2]]));

// --- The table ---------------------------------------------------------------

/** The theme of an agent id, else of the id in lower case, else the product theme. */
export function getThemeForAgent(id: string): OrbTheme {
  return themes.get(id) ?? themes.get(id.toLowerCase()) ?? PRODUCT_THEME;
}

/** The agent's interface colour as "#" and six lower-case hex digits. */
export function accentOfAgent(id: string): string {
  const accent = getThemeForAgent(id).accent;
  return normalizeColor(accent) ?? accent.toLowerCase();
}

/** The table as the page starts it: only the built-in themes. */
export function resetOrbThemes(): void {
  themes.clear();
  for (const [id, theme] of BUILT_IN) themes.set(id, theme);
  useOrbThemeVersion.getState().bump();
}

export function registerTheme(id: string, theme: OrbTheme): void {
  themes.set(id, theme);
  useOrbThemeVersion.getState().bump();
}

export interface HelperThemeOptions {
  readonly orchestrator?: boolean;
  /** Keep this lead's look for the next start; default true. */
  readonly remember?: boolean;
}

/** Registers a companion's theme under its id and its lower-case name; bumps the version once. */
export function registerHelperTheme(
  id: string,
  name: string,
  color: string | null | undefined,
  options: HelperThemeOptions = {},
): void {
  const orchestrator = options.orchestrator === true;
  if (orchestrator && options.remember !== false) {
    pageStorage.set(ORCHESTRATOR_LOOK_KEY, JSON.stringify({ id, name, color: color ?? null }));
  }
  const hex = normalizeColor(color);
  const slug = name.toLowerCase();
  let theme: OrbTheme;
  if (orchestrator && (hex === null || hex === OLD_LEAD_COLOR)) theme = PRODUCT_THEME;
  else if (hex !== null) theme = themeFromColor(hex);
  else theme = themes.get(slug) ?? themeFromColor(colorFromName(name));
  themes.set(id, theme);
  const reserved = RESERVED_NAMES.has(slug) || (slug === 'olvy' && !orchestrator);
  if (slug !== '' && !reserved) themes.set(slug, theme);
  useOrbThemeVersion.getState().bump();
}

/** Re-registers the lead's look kept from the last run; false when none (with an id) is kept. */
export function restoreOrchestratorLook(): boolean {
  const text = pageStorage.get(ORCHESTRATOR_LOOK_KEY);
  if (text === null) return false;
  let look: unknown;
  try {
    look = JSON.parse(text);
  } catch {
    return false;
  }
  if (typeof look !== 'object' || look === null) return false;
  const { id, name, color } = look as Record<string, unknown>;
  if (typeof id !== 'string' || id === '') return false;
  registerHelperTheme(id, typeof name === 'string' ? name : '', typeof color === 'string' ? color : null, {
    orchestrator: true,
    remember: false,
  });
  return true;
}

// Before the companion list arrives, so the world never flashes the default colour.
restoreOrchestratorLook();
