// The sea behind the world and the sign-in page, as plain rules: its colours
// for the focused occupant, the 2D form's gradients, and the per-frame steps
// (time, easing, pointer, cursor, fade-in, the orb's disc) the 3D form runs.
import { palette } from '../../lib/kit';
import { focusSlot, type Vec3 } from '../../lib/world/focus-slot';
import type { OrbTheme } from '../../stores/orb-themes';

export type SeaDepth = 'world' | 'far';

/** The 2D sea's colours, each "#rrggbb". */
export interface SeaPalette {
  readonly crest: string;
  readonly pole: string;
  readonly accent: string;
}

export const defaultSeaPalette: SeaPalette = { crest: palette.soft, pole: palette.accent, accent: palette.ember };

/** How far each depth's sea fades out towards the top: [opacity, position %] from the bottom centre. */
const fadeStops: Readonly<Record<SeaDepth, ReadonlyArray<readonly [number, number]>>> = {
  world: [
    [1, 0],
    [1, 31],
    [0.45, 46],
    [0, 64],
  ],
  far: [
    [1, 0],
    [1, 31],
    [0.45, 46],
    [0.26, 60],
    [0.12, 74],
    [0, 88],
  ],
};

const FADE_SHAPE = 'ellipse 130% 88% at 50% 108%';
const round2 = (value: number) => Math.round(value * 100) / 100;

function fadeGradient(depth: SeaDepth, colourAt: (shown: number) => string): string {
  const stops = fadeStops[depth].map(([shown, at]) => `${colourAt(shown)} ${at}%`);
  return `radial-gradient(${FADE_SHAPE}, ${stops.join(', ')})`;
}

export const seaMasks: Readonly<Record<SeaDepth, string>> = {
  world: fadeGradient('world', (shown) =>
    shown === 1 ? 'black' : shown === 0 ? 'transparent' : `rgba(0,0,0,${shown})`,
  ),
  far: fadeGradient('far', (shown) => (shown === 1 ? 'black' : shown === 0 ? 'transparent' : `rgba(0,0,0,${shown})`)),
};

/**
 * The same fade as a veil of the page colour laid over the sea. The web view
 * does not mask a WebGL canvas's layer; over the page colour, a veil of
 * 1 - the mask's opacity shows exactly what the mask would.
 */
export function seaVeil(depth: SeaDepth): string {
  const [r, g, b] = [1, 3, 5].map((at) => parseInt(palette.page.slice(at, at + 2), 16));
  return fadeGradient(depth, (shown) => (shown === 1 ? 'transparent' : `rgba(${r},${g},${b},${round2(1 - shown)})`));
}

export const SEA_OPACITY = 0.72;

const SIX_HEX = /^#?([0-9a-f]{6})$/i;

/** Six hex digits (hash optional, any case, blanks around) as "rgba(r,g,b,a)"; anything else is the accent. */
export function hexToRgba(color: string, alpha: number): string {
  const digits = SIX_HEX.exec(color.trim())?.[1] ?? palette.accent.slice(1);
  const [r, g, b] = [0, 2, 4].map((at) => parseInt(digits.slice(at, at + 2), 16));
  return `rgba(${r},${g},${b},${alpha})`;
}

/** The 2D sea's three glows, bottom-most last. */
export function staticSeaGradients({ crest, pole, accent }: SeaPalette): string {
  return [
    `radial-gradient(ellipse 90% 55% at 50% 104%, ${hexToRgba(crest, 0.22)} 0%, ${hexToRgba(pole, 0.16)} 38%, transparent 72%)`,
    `radial-gradient(ellipse 120% 80% at 50% 112%, ${hexToRgba(pole, 0.18)} 0%, ${hexToRgba(pole, 0.06)} 50%, transparent 78%)`,
    `radial-gradient(ellipse 45% 35% at 92% 96%, ${hexToRgba(accent, 0.1)} 0%, transparent 70%)`,
  ].join(', ');
}

// --- Colours -----------------------------------------------------------------

/** What the 3D sea's colours ease towards, each "#rrggbb" in lower case. */
export interface SeaTargets {
  readonly seaHigh: string;
  readonly seaLow: string;
  readonly flameA: string;
  readonly flameB: string;
  readonly mote: string;
}

export const defaultSeaTargets: SeaTargets = {
  seaHigh: '#ffb627',
  seaLow: '#592600',
  flameA: '#ff6d00',
  flameB: '#ff8c42',
  mote: '#ff8c42',
};

export interface SeaLook {
  readonly targets: SeaTargets;
  readonly palette: SeaPalette;
}

export interface FocusedOccupant {
  readonly id: string;
  readonly orchestrator: boolean;
}

export interface FloorLook {
  readonly floorColor: string | null;
  readonly floorSynced: boolean;
}

export interface ThemeSource {
  themeFor(id: string): OrbTheme;
  fromColor(color: string): OrbTheme;
}

/** "#rrggbb" for a colour of the themes; anything unreadable is the accent. */
function hexOf(color: string): string {
  const digits = SIX_HEX.exec(color.trim())?.[1] ?? palette.accent.slice(1);
  return `#${digits.toLowerCase()}`;
}

function scaleHex(color: string, factor: number): string {
  const hex = hexOf(color);
  const part = (at: number) =>
    Math.round(Math.min(255, parseInt(hex.slice(at, at + 2), 16) * factor))
      .toString(16)
      .padStart(2, '0');
  return `#${part(1)}${part(3)}${part(5)}`;
}

/** The theme the sea takes: the lead's chosen floor colour when it is not synced, else the occupant's own. */
export function seaTheme(focused: FocusedOccupant, floor: FloorLook, themes: ThemeSource): OrbTheme {
  if (focused.orchestrator && !floor.floorSynced && floor.floorColor) return themes.fromColor(floor.floorColor);
  return themes.themeFor(focused.id);
}

export function seaLook(focused: FocusedOccupant | null, floor: FloorLook, themes: ThemeSource): SeaLook {
  if (!focused) return { targets: defaultSeaTargets, palette: defaultSeaPalette };
  const theme = seaTheme(focused, floor, themes);
  const crest = hexOf(theme.crest ?? theme.equator);
  const pole = hexOf(theme.pole);
  const accent = hexOf(theme.accent);
  return {
    targets: { seaHigh: crest, seaLow: scaleHex(pole, 0.35), flameA: pole, flameB: accent, mote: accent },
    palette: { crest, pole, accent },
  };
}

// --- Per frame ---------------------------------------------------------------

/** Seconds a frame counts for: a stalled tab must not jump the stream or the colours. */
export const MAX_FRAME_SECONDS = 0.05;

export function frameSeconds(elapsedSeconds: number): number {
  return Math.min(MAX_FRAME_SECONDS, Math.max(0, elapsedSeconds));
}

/** The share of the way to its target a colour moves in a frame of `dt` seconds. */
export function colorEase(dt: number): number {
  return 1 - Math.exp(-2.5 * dt);
}

export const POINTER_SMOOTHING = 0.06;
export const CURSOR_FOLLOW = 0.12;
export const ACTIVITY_FOLLOW = 0.06;
/** Seconds of stillness after which the cursor's push fades out. */
export const POINTER_IDLE_SECONDS = 3;

export const approach = (value: number, target: number, share: number) => value + (target - value) * share;

export interface PointerState {
  /** The pointer in view coordinates, -1..1, y up. */
  readonly target: readonly [number, number];
  readonly smoothed: readonly [number, number];
  readonly active: boolean;
  /** Seconds since mounting of the last movement. */
  readonly movedAt: number;
  readonly activity: number;
}

export const initialPointer: PointerState = {
  target: [0, 0],
  smoothed: [0, 0],
  active: false,
  movedAt: Number.NEGATIVE_INFINITY,
  activity: 0,
};

/** A mouse position in the window as view coordinates. */
export function pointerFromClient(clientX: number, clientY: number, width: number, height: number): [number, number] {
  return [(2 * clientX) / Math.max(1, width) - 1, 1 - (2 * clientY) / Math.max(1, height)];
}

/** One frame of the pointer at `t` seconds. */
export function stepPointer(pointer: PointerState, t: number): PointerState {
  const engaged = pointer.active && t - pointer.movedAt <= POINTER_IDLE_SECONDS;
  return {
    ...pointer,
    smoothed: [
      approach(pointer.smoothed[0], pointer.target[0], POINTER_SMOOTHING),
      approach(pointer.smoothed[1], pointer.target[1], POINTER_SMOOTHING),
    ],
    activity: approach(pointer.activity, engaged ? 1 : 0, ACTIVITY_FOLLOW),
  };
}

/**
 * Where a ray from `origin` along `direction` meets the horizontal plane at
 * `planeY`; the origin of the world when it runs (nearly) parallel or the
 * plane lies behind.
 */
export function cursorOnWater(origin: Vec3, direction: Vec3, planeY: number): Vec3 {
  if (Math.abs(direction[1]) <= 0.0001) return [0, 0, 0];
  const along = (planeY - origin[1]) / direction[1];
  if (!(along > 0)) return [0, 0, 0];
  return [origin[0] + direction[0] * along, planeY, origin[2] + direction[2] * along];
}

/** The sea's fade-in: nothing for 0.2 s, then linearly in by 1.6 s. */
export function appearAt(seconds: number): number {
  return Math.min(1, Math.max(0, (seconds - 0.2) / 1.4));
}

export const SEA_CAMERA = { fov: 45, near: 0.1, far: 400, height: 7, distance: 16, lookZ: 2, parallax: 0.35 } as const;

/** The sea camera's position and look point for the smoothed pointer. */
export function seaCamera(px: number, py: number): { position: Vec3; lookAt: Vec3 } {
  const p = SEA_CAMERA.parallax;
  return {
    position: [px * p, SEA_CAMERA.height + py * p * 0.3, SEA_CAMERA.distance],
    lookAt: [px * p * 0.5, 0, SEA_CAMERA.lookZ],
  };
}

/** The focused orb's layout radius times its margin. */
const ORB_EDGE = 1.224 * 1.25;

const minus = (a: Vec3, b: Vec3): Vec3 => [a[0] - b[0], a[1] - b[1], a[2] - b[2]];
const dot = (a: Vec3, b: Vec3) => a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
const cross = (a: Vec3, b: Vec3): Vec3 => [
  a[1] * b[2] - a[2] * b[1],
  a[2] * b[0] - a[0] * b[2],
  a[0] * b[1] - a[1] * b[0],
];
const unit = (a: Vec3): Vec3 => {
  const length = Math.hypot(...a);
  return [a[0] / length, a[1] / length, a[2] / length];
};

/**
 * The focused orb on screen as the world camera sees it, in half view heights
 * from the centre with x scaled by the aspect, which makes it the same at
 * every aspect. Plain arithmetic, so the 2D sea and the sign-in page load no
 * 3D library for it.
 */
export function orbDisc(): { centre: readonly [number, number]; radius: number } {
  const eye: Vec3 = [0, focusSlot.cameraHeight, focusSlot.cameraDistance];
  // The camera's axes: it looks down its -z at the look point, y up.
  const back = unit(minus(eye, focusSlot.lookAt));
  const right = unit(cross([0, 1, 0], back));
  const up = cross(back, right);
  const focal = 1 / Math.tan((focusSlot.fovDeg * Math.PI) / 360);
  // A world point in view heights: the perspective projection's y, and its x times the aspect.
  const project = (point: Vec3): [number, number] => {
    const offset = minus(point, eye);
    const depth = -dot(offset, back);
    return [(focal * dot(offset, right)) / depth, (focal * dot(offset, up)) / depth];
  };
  const centre = project([0, 0, 0]);
  const edge = project([ORB_EDGE, 0, 0]);
  return { centre, radius: Math.abs(edge[0] - centre[0]) };
}
