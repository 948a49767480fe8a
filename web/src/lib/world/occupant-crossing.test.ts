// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { cameraBasis, focusDepth, projectPoint, viewHalfWidth } from './focus-slot';
import {
  backOut,
  brainWeight,
  finishCrossing,
  initialCrossing,
  occupantVisible,
  requestCrossing,
  sideShiftAt,
  stepCrossing,
  type CrossingState,
} from './occupant-crossing';

const distances = { olvy: 10, brain: 8, marketplace: 6 };
const FRAME = 1 / 100;

/** Steps `seconds` in 10 ms frames. */
function run(state: CrossingState, seconds: number) {
  for (let i = Math.round(seconds / FRAME); i > 0; i -= 1) stepCrossing(state, FRAME, distances);
}

describe('occupant crossing', () => {
  it('eases out from 0 to 1, past 1 on the way', () => {
    expect(backOut(0)).toBeCloseTo(0, 10);
    expect(backOut(1)).toBe(1);
    expect(backOut(0.8)).toBeGreaterThan(1);
  });

  it('moves the companions out for 0.28 s, then brings the brain in for 0.42 s', () => {
    const state = initialCrossing();
    requestCrossing(state, 'brain', 1, distances);
    expect(state).toMatchObject({ phase: 'out', leaving: 'olvy', arriving: 'brain' });
    expect(state.offsets.brain).toBe(8);
    run(state, 0.27);
    expect(state.phase).toBe('out');
    expect(occupantVisible(state, 'olvy')).toBe(true);
    expect(occupantVisible(state, 'brain')).toBe(false);
    run(state, 0.02);
    expect(state.phase).toBe('in');
    expect(state.offsets.olvy).toBeCloseTo(-10, 6);
    expect(occupantVisible(state, 'brain')).toBe(true);
    run(state, 0.4);
    expect(state.phase).toBe('in');
    run(state, 0.03);
    expect(state).toMatchObject({ phase: 'idle', settled: 'brain' });
    expect(state.offsets.brain).toBe(0);
  });

  it('turns back from where the companions are when they are asked for during the way out', () => {
    const state = initialCrossing();
    requestCrossing(state, 'brain', -1, distances);
    run(state, 0.07);
    const reached = state.offsets.olvy;
    expect(reached).toBeGreaterThan(0);
    expect(reached).toBeLessThan(10);
    requestCrossing(state, 'olvy', 1, distances);
    expect(state).toMatchObject({ phase: 'in', arriving: 'olvy', inFrom: reached });
    stepCrossing(state, FRAME, distances);
    expect(Math.abs(state.offsets.olvy)).toBeLessThan(reached);
    run(state, 0.43);
    expect(state).toMatchObject({ phase: 'idle', settled: 'olvy' });
  });

  it('swaps the arriving occupant during the way out, and sends the arriving one back out during the way in', () => {
    const state = initialCrossing();
    requestCrossing(state, 'brain', 1, distances);
    run(state, 0.1);
    requestCrossing(state, 'marketplace', -1, distances);
    expect(state.offsets.brain).toBe(-8);
    expect(state.offsets.marketplace).toBe(-6);
    expect(state.arriving).toBe('marketplace');
    run(state, 0.2);
    expect(state.phase).toBe('in');
    run(state, 0.1);
    const at = state.offsets.marketplace;
    requestCrossing(state, 'olvy', 1, distances);
    expect(state).toMatchObject({ phase: 'out', leaving: 'marketplace', arriving: 'olvy', outFrom: at });
  });

  it('settles the marketplace at once when finished straight away (reduced motion)', () => {
    const state = initialCrossing();
    requestCrossing(state, 'marketplace', 1, distances);
    finishCrossing(state, distances);
    expect(state).toMatchObject({ phase: 'idle', settled: 'marketplace' });
    expect(state.offsets.marketplace).toBe(0);
    expect(occupantVisible(state, 'marketplace')).toBe(true);
  });

  it("weighs the brain's look by where it is in the crossing", () => {
    const state = initialCrossing();
    expect(brainWeight(state)).toBe(0);
    requestCrossing(state, 'brain', 1, distances);
    run(state, 0.29);
    run(state, 0.21);
    expect(brainWeight(state)).toBeCloseTo(0.5, 2);
    run(state, 0.3);
    expect(brainWeight(state)).toBe(1);
    requestCrossing(state, 'olvy', 1, distances);
    run(state, 0.07);
    expect(brainWeight(state)).toBeCloseTo(0.75, 2);
  });

  it('shifts an occupant in its own canvas by as much of the screen as the crossing moves it', () => {
    // A point `sideShiftAt(o, d)` to the side at depth d lands where a point `o` to the side does at the focus.
    const aspect = 16 / 9;
    const atFocus = 3 / viewHalfWidth(0, aspect);
    const depth = 7.5;
    const half = viewHalfWidth(depth - focusDepth, aspect);
    expect(sideShiftAt(3, depth) / half).toBeCloseTo(atFocus, 10);
    expect(projectPoint(cameraBasis(), [0, 0, 0], 1).depth).toBeCloseTo(focusDepth, 10);
  });
});
