// The globe's fixed look: fog, the live colour, the dimmed link colour and the
// colours taken from the brain's theme.
import { TEMPLATE_UNIT } from './runtime';

export const FOG_COLOR = '#05070d';
export const FOG_DENSITY = (15e-5 * 1500) / Math.hypot(3.4, 5.1);
export const LIVE_COLOR = '#ff6d00';
export const DIMMED_LINK_COLOR = 'rgb(140,160,200)';

/** Sizes of the scene's fixed parts, in scene units. */
export const globeSizes = {
  icosahedron: 44 * TEMPLATE_UNIT,
  glow: 330 * TEMPLATE_UNIT,
  innerRing: 462 * TEMPLATE_UNIT,
  innerTube: 1 * TEMPLATE_UNIT,
  outerRing: 480 * TEMPLATE_UNIT,
  outerTube: 0.8 * TEMPLATE_UNIT,
  circler: 2.8 * TEMPLATE_UNIT,
  markDot: 3.6 * TEMPLATE_UNIT,
  markHalo: 7 * TEMPLATE_UNIT,
  tick: [14 * TEMPLATE_UNIT, 0.9 * TEMPLATE_UNIT, 0.9 * TEMPLATE_UNIT] as const,
  tickAt: 474 * TEMPLATE_UNIT,
  skyNear: 1400 * TEMPLATE_UNIT,
  skyFar: 3000 * TEMPLATE_UNIT,
} as const;

function rgbOf(color: string): [number, number, number] {
  const hex = /^#([0-9a-f]{6})$/i.exec(color.trim());
  if (hex) {
    const v = Number.parseInt(hex[1] as string, 16);
    return [(v >> 16) & 255, (v >> 8) & 255, v & 255];
  }
  const rgb = /^rgb\((\d+),\s*(\d+),\s*(\d+)\)$/.exec(color.trim());
  if (rgb) return [Number(rgb[1]), Number(rgb[2]), Number(rgb[3])];
  return [255, 255, 255];
}

/** `color` moved `amount` of the way to white, as #rrggbb. */
export function towardsWhite(color: string, amount: number): string {
  const hex = (v: number) =>
    Math.round(v + (255 - v) * amount)
      .toString(16)
      .padStart(2, '0');
  return `#${rgbOf(color).map(hex).join('')}`;
}

/** Red, green and blue from 0 to 1. */
export function unitRgb(color: string): [number, number, number] {
  const [r, g, b] = rgbOf(color);
  return [r / 255, g / 255, b / 255];
}

export interface BrainColors {
  readonly accent: string;
  readonly equator: string;
  readonly pole: string;
  /** The accent 68 % of the way to white. */
  readonly paleAccent: string;
  /** The stars: the accent 35 % of the way to white. */
  readonly sky: string;
}

export function brainColors(theme: { accent: string; equator: string; pole: string }): BrainColors {
  return { ...theme, paleAccent: towardsWhite(theme.accent, 0.68), sky: towardsWhite(theme.accent, 0.35) };
}
