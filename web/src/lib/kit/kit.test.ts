import { afterEach, describe, expect, it, vi } from 'vitest';
import {
  consoleContentRect,
  consoleWidth,
  springFlight1100,
  springForDuration,
  springSettled,
  springSnap,
  stepSpring,
  withAlpha,
  type Spring,
  type SpringState,
} from './index';

describe('withAlpha', () => {
  it.each([
    ['#abc', 0.5, 'rgba(170, 187, 204, 0.5)'],
    ['  #AABBCC ', 0.5, 'rgba(170, 187, 204, 0.5)'],
    ['#FF6D00', 0.42, 'rgba(255, 109, 0, 0.42)'],
    ['rgba(255,255,255,0.97)', 0.1, 'rgba(255, 255, 255, 0.1)'],
    ['rgb(5, 5, 6)', 0.4, 'rgba(5, 5, 6, 0.4)'],
    ['orange', 0.5, 'orange'],
    ['#abcd', 0.5, '#abcd'],
    ['#ggg', 0.5, '#ggg'],
  ])('%j at %d is %j', (color, alpha, expected) => {
    expect(withAlpha(color, alpha)).toBe(expected);
  });
});

const from = (value: number, velocity = 0): SpringState => ({ value, velocity });

describe('stepSpring', () => {
  it.each([0, -1])('leaves the state alone for dt %d', (dt) => {
    const state = from(0.3, 2);
    expect(stepSpring(state, 1, springSnap, dt)).toEqual(from(0.3, 2));
  });

  it('integrates a long frame as thirty 1/120 s sub-steps', () => {
    const stepped = from(0);
    for (let i = 0; i < 30; i += 1) stepSpring(stepped, 1, springSnap, 1 / 120);
    const once = from(0);
    expect(stepSpring(once, 1, springSnap, 1)).toBe(once);
    expect(once).toEqual(stepped);
  });

  it('moves velocity before position, so the first step from rest already moves', () => {
    const state = stepSpring(from(0), 1, springSnap, 1 / 120);
    // Explicit Euler would leave the value at 0 after the first step.
    expect(state.value).toBeCloseTo(0.0972, 4);
    expect(state.velocity).toBeCloseTo(11.667, 3);
  });

  it('splits a frame into whole sub-steps and a shorter rest', () => {
    const split = from(0);
    stepSpring(split, 1, springSnap, 1 / 120);
    stepSpring(split, 1, springSnap, 0.005);
    const once = stepSpring(from(0), 1, springSnap, 1 / 120 + 0.005);
    expect(once.value).toBeCloseTo(split.value, 12);
    expect(once.velocity).toBeCloseTo(split.velocity, 12);
  });
});

describe('springForDuration', () => {
  const settleOver = (spring: Spring, seconds: number) => {
    const state = from(0);
    for (let t = 0; t < seconds - 1e-9; t += 0.1) stepSpring(state, 1, spring, Math.min(0.1, seconds - t));
    return state.value;
  };

  it('is critically damped with the given mass', () => {
    const spring = springForDuration(2, 3);
    expect(spring.mass).toBe(3);
    expect(spring.damping ** 2).toBeCloseTo(4 * spring.stiffness * spring.mass, 6);
  });

  it('closes about 98 % of the distance in the given time', () => {
    expect(springFlight1100).toEqual(springForDuration(1.1));
    const value = settleOver(springFlight1100, 1.1);
    expect(value).toBeGreaterThan(0.975);
    expect(value).toBeLessThan(0.985);
  });
});

describe('springSettled', () => {
  it.each([
    ['at the target, still', from(1, 0), true],
    ['just inside epsilon', from(1.0009, -0.0009), true],
    ['just outside epsilon', from(1.0011, 0), false],
    ['at the target but moving just over epsilon', from(1, -0.0011), false],
  ])('%s: %s', (_label, state, settled) => {
    expect(springSettled(state, 1)).toBe(settled);
  });

  it('takes its own epsilon', () => {
    expect(springSettled(from(1.05, 0), 1, 0.1)).toBe(true);
  });
});

describe('console geometry', () => {
  afterEach(() => vi.unstubAllGlobals());

  it('uses 340 when there is no window', () => {
    vi.stubGlobal('window', undefined);
    expect(consoleWidth()).toBe(340);
    expect(consoleContentRect()).toEqual({ left: 32, width: 316 });
  });

  it('reads the window when no width is given', () => {
    vi.stubGlobal('innerWidth', 300);
    expect(consoleWidth()).toBe(270);
  });

  it.each([
    [300, 270],
    [377, 339],
    [1200, 340],
  ])('at a %d px viewport the drawer is %d wide', (viewport, width) => {
    expect(consoleWidth(viewport)).toBe(width);
    expect(consoleContentRect(viewport)).toEqual({ left: 32, width: width - 24 });
  });
});
