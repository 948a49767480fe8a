// Where the world's occupants stand and how the switcher under the world moves
// between them. The focused orb stands large at the origin; the other
// companions stand smaller on an arc behind and above it. The layout is a
// search for the largest side scale and the tightest arc at which no two orbs
// touch in space or on screen and none leaves the screen; it is memoized, so
// the stage may ask for it on every render but never pays per frame.
import { useState } from 'react';

export type Vec3 = readonly [number, number, number];

export const focusSlot = {
  cameraHeight: 3.4,
  cameraDistance: 5.1,
  lookAt: [0, -0.35, 0] as Vec3,
  fovDeg: 50,
  orbRadiusFactor: 0.765,
  /** 1.6 × the orb-radius factor. */
  baseRadius: 1.6 * 0.765,
  /** How far to the side a newly added orb starts (alternately right and left). */
  spawnOffset: 9,
  /** Seconds a slot change animates. */
  transitionSeconds: 0.42,
  homeIndex: 0,
} as const;

/** The label slide under the world. */
export const labelMotion = {
  ease: 'cubic-bezier(0.2, 0.9, 0.3, 1)',
  outSeconds: 0.14,
  inDelaySeconds: 0.18,
  inSeconds: 0.24,
  travelPx: 24,
} as const;

export interface Slot {
  readonly position: Vec3;
  readonly scale: number;
  readonly focused: boolean;
}

export interface SlotLayout {
  readonly slots: readonly Slot[];
  readonly cameraDistance: number;
  readonly cameraHeight: number;
  readonly arc: { readonly a: number; readonly b: number; readonly halfAngleDeg: number };
  readonly fits: boolean;
}

// --- Camera ------------------------------------------------------------------

const TAN = Math.tan(((focusSlot.fovDeg / 2) * Math.PI) / 180);

const sub = (p: Vec3, q: Vec3): Vec3 => [p[0] - q[0], p[1] - q[1], p[2] - q[2]];
const dot = (p: Vec3, q: Vec3) => p[0] * q[0] + p[1] * q[1] + p[2] * q[2];
const unit = (p: Vec3): Vec3 => {
  const length = Math.hypot(p[0], p[1], p[2]);
  return [p[0] / length, p[1] / length, p[2] / length];
};
const cross = (p: Vec3, q: Vec3): Vec3 => [
  p[1] * q[2] - p[2] * q[1],
  p[2] * q[0] - p[0] * q[2],
  p[0] * q[1] - p[1] * q[0],
];

export interface CameraBasis {
  readonly position: Vec3;
  readonly forward: Vec3;
  readonly right: Vec3;
  readonly up: Vec3;
}

export function cameraBasis(distance = focusSlot.cameraDistance, height = focusSlot.cameraHeight): CameraBasis {
  const position: Vec3 = [0, height, distance];
  const forward = unit(sub(focusSlot.lookAt, position));
  const right = unit([-forward[2], 0, forward[0]]);
  return { position, forward, right, up: cross(right, forward) };
}

export interface ScreenPoint {
  /** In half view heights from the centre, y up. */
  readonly x: number;
  readonly y: number;
  readonly depth: number;
  readonly rho: number;
}

export function projectPoint(camera: CameraBasis, point: Vec3, radius: number): ScreenPoint {
  const r = sub(point, camera.position);
  const depth = dot(r, camera.forward);
  const d = Math.max(depth, 0.001);
  return { x: dot(r, camera.right) / d / TAN, y: dot(r, camera.up) / d / TAN, depth, rho: radius / d / TAN };
}

export function unprojectPoint(camera: CameraBasis, x: number, y: number, depth: number): Vec3 {
  const { position: c, forward: f, right: r, up: u } = camera;
  const sx = x * TAN * depth;
  const sy = y * TAN * depth;
  const at = (i: 0 | 1 | 2) => c[i] + f[i] * depth + r[i] * sx + u[i] * sy;
  return [at(0), at(1), at(2)];
}

const defaultCamera = cameraBasis();
/** How far the focused orb stands in front of the world camera. */
export const focusDepth = projectPoint(defaultCamera, [0, 0, 0], 1).depth;

// --- Layout ------------------------------------------------------------------

const saneAspect = (aspect: number) => (Number.isFinite(aspect) && aspect > 0 ? aspect : 16 / 9);
const round = (value: number, decimals: number) => Math.round(value * 10 ** decimals) / 10 ** decimals;
const clamp = (value: number, low: number, high: number) => Math.min(high, Math.max(low, value));

const SCALE_FLOOR = 0.3;
const B_FROM = 0.6;
const B_TO = 1.05;
const A_TO = 1.9;
const STEP = 0.025;
const EPS = 1e-9;

/** The largest side scale the search tries for `sides` side orbs. */
export function startingScale(sides: number): number {
  return sides <= 4 ? 0.65 : Math.max(0.34, round(0.65 * Math.sqrt(4 / sides), 3));
}

export function arcHalfAngleDeg(sides: number): number {
  return Math.max(0, Math.min(110, 60 + 15 * (sides - 2)));
}

/** The smallest ratio of the arc's horizontal to vertical semi-axis: wider windows get flatter arcs. */
export function minArcRatio(aspect: number): number {
  const wide = clamp((saneAspect(aspect) - 1) / 0.78, 0, 1);
  return 1.05 + 0.45 * wide;
}

interface Placed {
  readonly position: Vec3;
  readonly screen: ScreenPoint;
  readonly radius: number;
}

const apart = (p: Placed, q: Placed) =>
  Math.hypot(p.position[0] - q.position[0], p.position[1] - q.position[1], p.position[2] - q.position[2]) >=
    1.35 * (p.radius + q.radius) &&
  Math.hypot(p.screen.x - q.screen.x, p.screen.y - q.screen.y) >= 1.25 * (p.screen.rho + q.screen.rho);

function fitsAll(focus: Placed, sides: readonly Placed[], aspect: number): boolean {
  for (let i = 0; i < sides.length; i += 1) {
    const side = sides[i]!;
    const { x, y, rho } = side.screen;
    if (y + rho > 0.9 || y - rho < -0.85 || Math.abs(x) + rho > 0.95 * aspect) return false;
    if (!apart(side, focus)) return false;
    for (let j = i + 1; j < sides.length; j += 1) if (!apart(side, sides[j]!)) return false;
  }
  return true;
}

function searchLayout(count: number, focusIndex: number, aspect: number, baseRadius: number): SlotLayout {
  const origin: Vec3 = [0, 0, 0];
  const empty = { a: 0, b: 0, halfAngleDeg: 0 };
  const camera = { cameraDistance: focusSlot.cameraDistance, cameraHeight: focusSlot.cameraHeight };
  if (count <= 0) return { slots: [], ...camera, arc: empty, fits: true };
  const focusedSlot: Slot = { position: origin, scale: 1, focused: true };
  if (count === 1) return { slots: [focusedSlot], ...camera, arc: empty, fits: true };

  const sides = count - 1;
  const halfAngleDeg = arcHalfAngleDeg(sides);
  const ratio = minArcRatio(aspect);
  const focusScreen = projectPoint(defaultCamera, origin, baseRadius);
  const focus: Placed = { position: origin, screen: focusScreen, radius: baseRadius };
  // The side orbs by rank, starting after the focused one.
  const angles = Array.from({ length: sides }, (_, rank) =>
    sides === 1 ? 0 : ((-halfAngleDeg + (2 * halfAngleDeg * rank) / (sides - 1)) * Math.PI) / 180,
  );

  const place = (scale: number, a: number, b: number): Placed[] =>
    angles.map((t) => {
      const x = focusScreen.x + a * Math.sin(t);
      const y = focusScreen.y + b * Math.cos(t);
      const depth = focusScreen.depth + 5.5 + (0.5 * (1 + Math.cos(t))) / 2;
      const radius = baseRadius * scale;
      return {
        position: unprojectPoint(defaultCamera, x, y, depth),
        screen: { x, y, depth, rho: radius / depth / TAN },
        radius,
      };
    });

  const layout = (placed: readonly Placed[], scale: number, a: number, b: number, fits: boolean): SlotLayout => {
    const slots: Slot[] = [];
    for (let index = 0; index < count; index += 1) {
      if (index === focusIndex) {
        slots.push(focusedSlot);
        continue;
      }
      const rank = (((index - focusIndex - 1) % count) + count) % count;
      slots.push({ position: placed[rank]!.position, scale, focused: false });
    }
    return { slots, ...camera, arc: { a, b, halfAngleDeg }, fits };
  };

  let last: SlotLayout | null = null;
  for (let scale = startingScale(sides); scale >= SCALE_FLOOR - EPS; scale = round(scale * 0.9, 4)) {
    for (let bi = 0; B_FROM + bi * STEP <= B_TO + EPS; bi += 1) {
      const b = B_FROM + bi * STEP;
      const aFrom = round(b * ratio, 4);
      for (let ai = 0; aFrom + ai * STEP <= A_TO + EPS; ai += 1) {
        const a = aFrom + ai * STEP;
        const placed = place(scale, a, b);
        if (fitsAll(focus, placed, aspect)) return layout(placed, scale, a, b, true);
        last = layout(placed, scale, a, b, false);
      }
    }
  }
  return last!;
}

const layouts = new Map<string, SlotLayout>();

/**
 * The slots of `count` occupants with `focusIndex` focused, for a view of
 * width/height `aspect`. Memoized per (count, focus, aspect, radius).
 */
export function computeSlotLayout(
  count: number,
  focusIndex: number,
  aspect = 16 / 9,
  baseRadius: number = focusSlot.baseRadius,
): SlotLayout {
  const n = Math.max(0, Math.floor(count));
  const focus = n === 0 ? 0 : wrapIndex(Math.floor(focusIndex), n, 0);
  const view = saneAspect(aspect);
  const radius = Math.max(0.001, Number.isFinite(baseRadius) ? baseRadius : focusSlot.baseRadius);
  const key = `${n}|${focus}|${view}|${radius}`;
  let found = layouts.get(key);
  if (!found) {
    found = searchLayout(n, focus, view, radius);
    layouts.set(key, found);
  }
  return found;
}

// --- Moving between occupants ------------------------------------------------

/** (index + step) wrapped into [0, count); 0 when there is nobody. */
export function wrapIndex(index: number, count: number, step: number): number {
  if (count <= 0) return 0;
  return (((index + step) % count) + count) % count;
}

/** Which way round is shorter from `from` to `to`; a tie goes forward. */
export function shortestDirection(from: number, to: number, count: number): 1 | -1 {
  if (count <= 1) return 1;
  const forward = (((to - from) % count) + count) % count;
  return forward * 2 <= count ? 1 : -1;
}

/** Half the width, in world units, the camera sees at the focused orb's depth plus `extraDepth`. */
export function viewHalfWidth(extraDepth: number, aspect: number): number {
  return (focusDepth + Math.max(0, extraDepth)) * TAN * saneAspect(aspect);
}

/** How far sideways an orb of `radius` must move to be off screen. */
export function exitOffset(radius: number, aspect: number, extraDepth = 0): number {
  return viewHalfWidth(extraDepth, aspect) + Math.max(0, radius) * 1.3 + 0.6;
}

/** How far the whole carousel must slide to leave the screen. */
export function crossingOffset(slots: readonly Slot[], radius: number, aspect: number): number {
  let offset = exitOffset(radius, aspect, 0);
  for (const { position, scale } of slots) {
    const out = viewHalfWidth(Math.max(0, -position[2]), aspect) + radius * scale * 1.3 + Math.abs(position[0]) + 0.6;
    offset = Math.max(offset, out);
  }
  return offset;
}

/** Smaller side orbs are drawn relatively brighter, with larger points: 1.3 at the largest side scale. */
export function crispForScale(scale: number): number {
  return (1.3 * scale) / 0.65;
}

/** -1 when `next` is the left neighbour of `previous`, else 1. */
export function swapDirection(previous: number, next: number, count: number): -1 | 1 {
  return (((previous - next) % count) + count) % count === 1 ? -1 : 1;
}

/** The direction of the last focus change (1 at first); unchanged while there are fewer than two occupants. */
export function useFocusSwapDir(focusIndex: number, count: number): -1 | 1 {
  const [seen, setSeen] = useState<{ index: number; dir: -1 | 1 }>({ index: focusIndex, dir: 1 });
  if (seen.index === focusIndex) return seen.dir;
  const dir = count >= 2 ? swapDirection(seen.index, focusIndex, count) : seen.dir;
  setSeen({ index: focusIndex, dir });
  return dir;
}

// --- Swipes ------------------------------------------------------------------

export interface SwipeState {
  readonly travel: number;
  readonly latchedDir: -1 | 0 | 1;
  readonly lastEventAt: number;
}

export const initialSwipe: SwipeState = { travel: 0, latchedDir: 0, lastEventAt: Number.NEGATIVE_INFINITY };

const GESTURE_GAP_MS = 200;
const SWIPE_THRESHOLD = 90;

/**
 * One wheel event of a horizontal swipe at `now` (ms). A step is taken once
 * 90 px have travelled; the rest of that gesture (the momentum tail) is
 * swallowed, so one swipe moves exactly one occupant.
 */
export function swipeStep(
  state: SwipeState,
  delta: { readonly deltaX: number; readonly deltaY: number },
  now: number,
): { state: SwipeState; step: -1 | 0 | 1 } {
  const { deltaX } = delta;
  if (!(Math.abs(deltaX) > Math.abs(delta.deltaY))) return { state, step: 0 };
  const newGesture = now - state.lastEventAt > GESTURE_GAP_MS;
  let travel = newGesture ? 0 : state.travel;
  if (!newGesture && state.latchedDir !== 0) {
    if (Math.abs(deltaX) <= 1) return { state: { travel: 0, latchedDir: 0, lastEventAt: now }, step: 0 };
    if (Math.sign(deltaX) === state.latchedDir) return { state: { ...state, lastEventAt: now }, step: 0 };
    travel = 0;
  }
  travel += deltaX;
  if (Math.abs(travel) < SWIPE_THRESHOLD) return { state: { travel, latchedDir: 0, lastEventAt: now }, step: 0 };
  const step = travel > 0 ? 1 : -1;
  return { state: { travel: 0, latchedDir: step, lastEventAt: now }, step };
}

// --- The space bar -----------------------------------------------------------

/** Typing, and controls whose own keys the space bar must not take over. */
export const VOICE_KEY_IGNORED =
  "input, textarea, [contenteditable='true'], button, a, [role='option'], select, [role='checkbox'], " +
  "[role='switch'], [role='radio'], [role='slider'], [role='tab'], [role='menuitem'], [role='combobox']";

export interface VoiceKeyControls {
  readonly awake: boolean;
  readonly watching: boolean;
  readonly talkOverMedia: boolean;
  wake(companionId: string): void;
  sleep(): void;
  setTalkOverMedia(on: boolean): void;
}

export type VoiceKeyOutcome = 'none' | 'talk-over' | 'sleep' | 'wake';

const isSpace = (event: Pick<KeyboardEvent, 'key' | 'code'>) => event.key === ' ' || event.code === 'Space';

function ignoredTarget(target: EventTarget | null): boolean {
  if (!(target instanceof Element)) return false;
  if (target instanceof HTMLElement && target.isContentEditable) return true;
  return target.closest(VOICE_KEY_IGNORED) !== null;
}

/**
 * The space bar anywhere in the window: talk over a watched video, end voice,
 * or wake it for the focused occupant. Held keys repeat, and a repeat would
 * flip voice on and off, so only the first press counts. The key's default is
 * suppressed only when something was done.
 */
export function voiceKeyAction(event: KeyboardEvent, voice: VoiceKeyControls, focusedId: string): VoiceKeyOutcome {
  if (!isSpace(event) || event.repeat || ignoredTarget(event.target)) return 'none';
  event.preventDefault();
  if (voice.awake && voice.watching && !voice.talkOverMedia) {
    voice.setTalkOverMedia(true);
    return 'talk-over';
  }
  if (voice.awake) {
    voice.sleep();
    return 'sleep';
  }
  voice.wake(focusedId);
  return 'wake';
}

// --- The switcher's keys and swipes ------------------------------------------

export const CAROUSEL_KEY_IGNORED =
  "input, textarea, select, [contenteditable='true'], [role='slider'], [role='listbox'], [role='menu'], [role='dialog']";
export const SWIPE_IGNORED = "aside, [role='dialog'], [role='listbox'], [role='menu']";

/** The switcher's step for a key: 1, -1, 'home', or null when the key is not its own. */
export function carouselKey(event: KeyboardEvent): 1 | -1 | 'home' | null {
  if (event.defaultPrevented) return null;
  const target = event.target;
  if (
    target instanceof Element &&
    (target.closest(CAROUSEL_KEY_IGNORED) || (target as HTMLElement).isContentEditable)
  ) {
    return null;
  }
  if (event.key === 'ArrowRight') return 1;
  if (event.key === 'ArrowLeft') return -1;
  if (event.key === 'Home') return 'home';
  return null;
}

const MAX_SCROLL_ANCESTORS = 12;

/** Whether a wheel event's target belongs to a panel or a vertically scrollable box rather than the world. */
export function swipeTargetIgnored(target: EventTarget | null): boolean {
  if (!(target instanceof Element)) return false;
  if (target.closest(SWIPE_IGNORED)) return true;
  let element: Element | null = target;
  for (let depth = 0; element && depth < MAX_SCROLL_ANCESTORS; depth += 1) {
    const overflowY = getComputedStyle(element).overflowY;
    if ((overflowY === 'auto' || overflowY === 'scroll') && element.scrollHeight - element.clientHeight > 1)
      return true;
    element = element.parentElement;
  }
  return false;
}

// --- Words -------------------------------------------------------------------

const SUBTITLES: ReadonlyMap<string, string> = new Map([
  ['olvy', 'Orchestrator · the voice of your world'],
  ['brain', 'Her memory · everything she keeps for you'],
  ['marketplace', 'The shop · what Olvy can become'],
]);

export function occupantSubtitle(label: string): string {
  return SUBTITLES.get(label.toLowerCase()) ?? 'Companion';
}
