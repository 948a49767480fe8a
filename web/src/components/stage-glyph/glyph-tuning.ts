// Which mode draws each glyph state, and the parameters tuned for the two
// sizes the glyph is shown at (64 and 20 px); sizes between them blend the
// two, sizes outside take the nearer one.
import type { GlyphState } from '../../lib/work-stages/process-stages';
import type { Mode, ModeParams } from './glyph-modes';

export const STATE_MODES: Readonly<Record<GlyphState, Mode>> = {
  working: 'orbits',
  searching: 'globe',
  solving: 'rubik',
  listening: 'wave',
  connecting: 'web',
  weaving: 'braid',
  composing: 'ribbon',
  breathing: 'ring',
  shaping: 'morph',
};

export const SPOKEN_LABELS: Readonly<Record<GlyphState, string>> = {
  working: 'Working…',
  searching: 'Searching…',
  solving: 'Solving…',
  listening: 'Listening…',
  connecting: 'Connecting…',
  weaving: 'Weaving…',
  composing: 'Composing…',
  breathing: 'Thinking…',
  shaping: 'Shaping…',
};

export const GLYPH_STATES = Object.keys(STATE_MODES) as GlyphState[];

/** Base settings of each mode (radii in sphere radii, counts at full density). */
const BASE: Readonly<Record<Mode, Readonly<Record<string, number>>>> = {
  globe: { rings: 9, density: 24, band: 0.22, tilt: 0.35, dot: 0.035 },
  orbits: { orbits: 3, ghost: 30, particles: 3, trail: 4, dot: 0.04, core: 0.11 },
  rubik: { points: 150, dot: 0.04 },
  wave: { rings: 5, density: 44, amplitude: 0.09, dot: 0.035 },
  web: { nodes: 26, threshold: 0.85, signals: 4, dot: 0.045, line: 0.012 },
  braid: { ghost: 90, strands: 3, points: 30, dot: 0.042 },
  ribbon: { lanes: 5, density: 44, width: 0.36, wobble: 0.22, dot: 0.035 },
  ring: { lanes: 4, density: 44, width: 0.3, wobble: 0.05, dot: 0.035 },
  morph: { points: 54, dot: 0.045 },
};

interface Tuned {
  readonly speed: number;
  readonly count: number;
  readonly size: number;
  readonly extra?: Readonly<Record<string, number>>;
}

/** Per state: the 64 px and the 20 px tuning. */
const TUNED: Readonly<Record<GlyphState, readonly [Tuned, Tuned]>> = {
  working: [
    { speed: 1.885, count: 1, size: 1 },
    { speed: 3.9, count: 0.238, size: 2.4 },
  ],
  searching: [
    { speed: 1.2, count: 1, size: 1 },
    { speed: 2.1, count: 0.3, size: 2.2, extra: { band: 0.32 } },
  ],
  solving: [
    { speed: 0.9, count: 1, size: 1 },
    { speed: 1.4, count: 0.26, size: 2.1 },
  ],
  listening: [
    { speed: 1.3, count: 1, size: 1 },
    { speed: 2.2, count: 0.3, size: 2.2, extra: { amplitude: 0.14 } },
  ],
  connecting: [
    { speed: 1, count: 1, size: 1 },
    { speed: 1.8, count: 0.45, size: 1.9, extra: { threshold: 1.05, line: 0.03 } },
  ],
  weaving: [
    { speed: 1.1, count: 1, size: 1 },
    { speed: 1.9, count: 0.3, size: 2.2 },
  ],
  composing: [
    { speed: 1.2, count: 1, size: 1 },
    { speed: 2, count: 0.28, size: 2.3 },
  ],
  breathing: [
    { speed: 1, count: 1, size: 1 },
    { speed: 1.6, count: 0.28, size: 2.3 },
  ],
  shaping: [
    { speed: 1, count: 1, size: 1 },
    { speed: 1.6, count: 0.45, size: 2.6 },
  ],
};

const LARGE = 64;
const SMALL = 20;

function blend(large: Tuned, small: Tuned, base: Readonly<Record<string, number>>, toSmall: number): ModeParams {
  const mix = (a: number, b: number) => a * (1 - toSmall) + b * toSmall;
  const extra: Record<string, number> = {};
  for (const key of Object.keys(base)) {
    extra[key] = mix(large.extra?.[key] ?? base[key]!, small.extra?.[key] ?? base[key]!);
  }
  return {
    speed: mix(large.speed, small.speed),
    count: mix(large.count, small.count),
    size: mix(large.size, small.size),
    extra,
  };
}

const cache = new Map<string, ModeParams>();

/** The parameters of a state at a size, made once per state and size. */
export function tunedParams(state: GlyphState, size: number): ModeParams {
  const key = `${state}:${size}`;
  let params = cache.get(key);
  if (!params) {
    const [large, small] = TUNED[state];
    const toSmall = Math.min(1, Math.max(0, (LARGE - size) / (LARGE - SMALL)));
    params = blend(large, small, BASE[STATE_MODES[state]], toSmall);
    cache.set(key, params);
  }
  return params;
}
