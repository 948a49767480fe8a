// How the world's three occupants (the companion group, the memory globe and
// the shop) cross: the one leaving slides off to one side, then the one
// arriving slides in from the other. The stage steps one module-wide copy
// every frame; the brain view and the shop panel read it every frame too.
import { useSyncExternalStore } from 'react';
import { exitOffset, crossingOffset, focusDepth, focusSlot, type Slot } from './focus-slot';

export type OccupantKey = 'olvy' | 'brain' | 'marketplace';
export type CrossingPhase = 'idle' | 'out' | 'in';

export interface CrossingState {
  settled: OccupantKey | null;
  leaving: OccupantKey | null;
  arriving: OccupantKey | null;
  phase: CrossingPhase;
  progress: number;
  dir: 1 | -1;
  /** Sideways offset of each occupant, in world units. */
  offsets: Record<OccupantKey, number>;
  outFrom: number;
  inFrom: number;
}

export type CrossingDistances = Readonly<Record<OccupantKey, number>>;

export const OUT_SECONDS = 0.28;
export const IN_SECONDS = 0.42;
/** Until the layout is known, every occupant leaves by this much. */
export const UNKNOWN_DISTANCE = 12;

export const initialDistances = (): Record<OccupantKey, number> => ({
  olvy: UNKNOWN_DISTANCE,
  brain: UNKNOWN_DISTANCE,
  marketplace: UNKNOWN_DISTANCE,
});

export const initialCrossing = (settled: OccupantKey = 'olvy'): CrossingState => ({
  settled,
  leaving: null,
  arriving: null,
  phase: 'idle',
  progress: 0,
  dir: 1,
  offsets: { olvy: 0, brain: 0, marketplace: 0 },
  outFrom: 0,
  inFrom: 0,
});

/** The back-out easing every slide of the world uses: it overshoots a little and settles. */
export const backOut = (t: number): number => 1 + 2.70158 * (t - 1) ** 3 + 1.70158 * (t - 1) ** 2;

const lerp = (from: number, to: number, t: number) => from + (to - from) * t;

/** Asks the crossing for `target`, coming from side `dir`; changes `state` in place. */
export function requestCrossing(
  state: CrossingState,
  target: OccupantKey,
  dir: 1 | -1,
  distances: CrossingDistances,
): void {
  if (state.phase === 'idle') {
    if (target === state.settled) return;
    state.offsets[target] = dir * distances[target];
    state.leaving = state.settled;
    state.arriving = target;
    state.phase = 'out';
    state.progress = 0;
    state.dir = dir;
    state.outFrom = state.leaving === null ? 0 : state.offsets[state.leaving];
    return;
  }
  if (state.phase === 'out') {
    if (target === state.leaving) {
      // Turn back: the one leaving comes home from where it is.
      state.arriving = target;
      state.leaving = null;
      state.phase = 'in';
      state.progress = 0;
      state.inFrom = state.offsets[target];
      return;
    }
    if (target === state.arriving) return;
    if (state.arriving !== null) state.offsets[state.arriving] = -distances[state.arriving];
    state.offsets[target] = dir * distances[target];
    state.arriving = target;
    state.dir = dir;
    return;
  }
  if (target === state.arriving) return;
  const wasArriving = state.arriving;
  state.leaving = wasArriving;
  state.outFrom = wasArriving === null ? 0 : state.offsets[wasArriving];
  state.offsets[target] = dir * distances[target];
  state.arriving = target;
  state.phase = 'out';
  state.progress = 0;
  state.dir = dir;
}

/** One frame of `dt` seconds; changes `state` in place. */
export function stepCrossing(state: CrossingState, dt: number, distances: CrossingDistances): void {
  const step = Math.max(0, dt);
  if (state.phase === 'out') {
    state.progress = Math.min(1, state.progress + step / OUT_SECONDS);
    if (state.leaving !== null) {
      state.offsets[state.leaving] = lerp(
        state.outFrom,
        -state.dir * distances[state.leaving],
        backOut(state.progress),
      );
    }
    if (state.progress >= 1) {
      if (state.arriving !== null) state.offsets[state.arriving] = state.dir * distances[state.arriving];
      state.inFrom = state.arriving === null ? 0 : state.offsets[state.arriving];
      state.leaving = null;
      state.phase = 'in';
      state.progress = 0;
    }
    return;
  }
  if (state.phase === 'in') {
    state.progress = Math.min(1, state.progress + step / IN_SECONDS);
    if (state.arriving !== null) state.offsets[state.arriving] = lerp(state.inFrom, 0, backOut(state.progress));
    if (state.progress >= 1) {
      if (state.arriving !== null) state.offsets[state.arriving] = 0;
      state.settled = state.arriving;
      state.arriving = null;
      state.phase = 'idle';
      state.progress = 0;
    }
  }
}

/** Runs the crossing to its end at once (reduced motion). */
export function finishCrossing(state: CrossingState, distances: CrossingDistances): void {
  if (state.phase === 'idle') return;
  if (state.leaving !== null) state.offsets[state.leaving] = -state.dir * distances[state.leaving];
  const arriving = state.arriving;
  if (arriving !== null) state.offsets[arriving] = 0;
  state.settled = arriving;
  state.leaving = null;
  state.arriving = null;
  state.phase = 'idle';
  state.progress = 0;
}

/** Whether `key` is drawn: the settled one at rest, the leaving one going out, the arriving one coming in. */
export function occupantVisible(state: CrossingState, key: OccupantKey): boolean {
  if (state.phase === 'idle') return state.settled === key;
  if (state.phase === 'out') return state.leaving === key;
  return state.arriving === key;
}

/**
 * How much the brain's look counts: 1 settled, its progress while arriving,
 * 1 − progress while leaving, else 0.
 */
export function brainWeight(state: CrossingState): number {
  if (state.phase === 'idle') return state.settled === 'brain' ? 1 : 0;
  if (state.phase === 'in' && state.arriving === 'brain') return state.progress;
  if (state.phase === 'out' && state.leaving === 'brain') return 1 - state.progress;
  return 0;
}

/** How far each occupant must slide to leave the screen, for the companions' slots and the view's aspect. */
export function occupantDistances(slots: readonly Slot[], aspect: number): Record<OccupantKey, number> {
  const radius = focusSlot.baseRadius;
  return {
    olvy: crossingOffset(slots, radius, aspect),
    brain: exitOffset(2.2 * radius, aspect),
    marketplace: exitOffset(radius, aspect),
  };
}

/**
 * The sideways shift, at `depth` in front of another camera of the same
 * field of view, that looks on screen as `offset` does at the focused orb's
 * depth: how an occupant drawn in its own canvas follows the crossing.
 */
export const sideShiftAt = (offset: number, depth: number): number => (offset * depth) / focusDepth;

/** The crossing the stage steps and the occupants read. */
export const worldCrossing: { state: CrossingState; distances: Record<OccupantKey, number> } = {
  state: initialCrossing(),
  distances: initialDistances(),
};

export function resetWorldCrossing(): void {
  worldCrossing.state = initialCrossing();
  worldCrossing.distances = initialDistances();
  publishWorldCrossing();
}

// Layers outside the stage's frame loop follow which occupants are drawn.
const listeners = new Set<() => void>();
const drawnKeys = (state: CrossingState) =>
  (['olvy', 'brain', 'marketplace'] as const).filter((key) => occupantVisible(state, key)).join(' ');
let published = drawnKeys(worldCrossing.state);

/** Tells the layers following the crossing when the occupants drawn have changed; call after changing it. */
export function publishWorldCrossing(): void {
  const now = drawnKeys(worldCrossing.state);
  if (now === published) return;
  published = now;
  for (const listener of listeners) listener();
}

const subscribe = (listener: () => void) => {
  listeners.add(listener);
  return () => void listeners.delete(listener);
};

/** Whether the world's crossing draws `key` now: settled in front, leaving, or coming in. */
export const useOccupantDrawn = (key: OccupantKey): boolean =>
  useSyncExternalStore(subscribe, () => occupantVisible(worldCrossing.state, key));
