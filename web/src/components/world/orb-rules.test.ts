// @vitest-environment node
// The orb's rules: its particle count and layout, the per-frame levels and
// spin, its shader's light and point inputs, its dimples, and the 2D
// stand-in's drawing and breathing.
import { describe, expect, it } from 'vitest';
import {
  dimplesInOrbFrame,
  fibonacciLayout,
  groupRotation,
  orbBrightness,
  orbPointScale,
  orbRipple,
  particleCount,
  standInBackground,
  standInPose,
  standInShadow,
  startBreath,
  breathCycle,
  breathKeyframes,
  stepBreath,
  stepSpin,
  stepThinking,
  stepVoice,
  type Direction,
  type OrbLook,
  type OrbTier,
} from './orb-rules';

const point = (positions: Float32Array, i: number): [number, number, number] => [
  positions[i * 3]!,
  positions[i * 3 + 1]!,
  positions[i * 3 + 2]!,
];

describe('particleCount', () => {
  it.each<[OrbTier, number, number]>([
    [3, 0.5, 400],
    [1, 0.75, 1_875],
    [2, 1, 1_500],
    [1, 1, 2_500],
    [3, 0.333, 266],
    [2, 0, 0],
    [1, -1, 0],
  ])('tier %i at density %s draws %i', (tier, density, count) => {
    expect(particleCount(tier, density)).toBe(count);
  });
});

describe('fibonacciLayout', () => {
  it('runs five points from the top pole to the bottom one with ids i/N', () => {
    const { positions, ids } = fibonacciLayout(5);
    expect(positions).toHaveLength(15);
    expect(point(positions, 0)).toEqual([0, 1, 0]);
    const last = point(positions, 4);
    expect(last[0]).toBeCloseTo(0, 6);
    expect(last[1]).toBe(-1);
    expect(last[2]).toBeCloseTo(0, 6);
    expect([...ids].map((id) => Number(id.toFixed(6)))).toEqual([0, 0.2, 0.4, 0.6, 0.8]);
  });

  it.each([5, 64, 2_500])('puts every one of %i points on the unit sphere', (count) => {
    const { positions } = fibonacciLayout(count);
    for (let i = 0; i < count; i += 1) expect(Math.hypot(...point(positions, i))).toBeCloseTo(1, 5);
  });

  it('turns each point by the golden angle from the one before', () => {
    const { positions } = fibonacciLayout(5);
    const golden = Math.PI * (3 - Math.sqrt(5));
    const [x, y, z] = point(positions, 1);
    expect(y).toBeCloseTo(0.5, 6);
    expect(Math.atan2(z, x)).toBeCloseTo(golden, 5);
  });

  it.each([
    [0, 0],
    [1, 3],
  ])('holds %i points without dividing by zero', (count, length) => {
    const { positions } = fibonacciLayout(count);
    expect(positions).toHaveLength(length);
    expect([...positions].every(Number.isFinite)).toBe(true);
  });
});

describe('stepThinking and stepSpin', () => {
  it.each([
    // level, thinking, dt, next
    [0, true, 0.5, 1],
    [0.4, true, 0.5, 1],
    [0, true, 1, 1],
    [1, false, 1, 0],
    [1, false, 5, 0],
    [0, true, 0.1, 0.5],
    [1, false, 0.5, 0.4],
    [0.011, false, 0.1, 0],
  ])('from %s while thinking %s over %s s reaches %s', (level, thinking, dt, next) => {
    expect(stepThinking(level, thinking, dt)).toBeCloseTo(next, 12);
  });

  it('lands exactly on 1 after a frame too long for the rate, never past it', () => {
    expect(stepThinking(0, true, 0.5)).toBe(1);
    expect(stepThinking(0.25, true, 3)).toBe(1);
  });

  it('snaps a falling level below 0.01 to 0, after which the extra spin stops', () => {
    let level = 1;
    let frames = 0;
    while (level > 0 && frames < 10_000) {
      level = stepThinking(level, false, 1 / 60);
      frames += 1;
    }
    expect(level).toBe(0);
    const spin = stepSpin(2, 1 / 60, level, 1);
    expect(spin).toBe(2);
    expect(stepSpin(spin, 1, level, 1)).toBe(2);
  });

  it.each([
    // angle, dt, thinking level, birth, next
    [0, 1, 1, 1, 0.4],
    [1, 0.5, 0.5, 1, 1.1],
    [0, 1, 0, 0, 0.25],
    [0, 1, 1, 0.6, 0.5],
  ])('spins from %s over %s s at thinking %s and birth %s to %s', (angle, dt, level, birth, next) => {
    expect(stepSpin(angle, dt, level, birth)).toBeCloseTo(next, 12);
  });

  it('turns the group at 0.15 rad/s plus the extra spin', () => {
    expect(groupRotation(10, 0)).toBeCloseTo(1.5, 12);
    expect(groupRotation(2, 0.7)).toBeCloseTo(1, 12);
  });
});

describe('stepVoice', () => {
  it.each([
    [0, 1, 0.85],
    [1, 0, 0.82],
    [0.5, 0.5, 0.5],
    [0.2, 0.6, 0.54],
    [0.6, 0.2, 0.528],
  ])('from %s with a source of %s is %s after one frame', (level, source, next) => {
    expect(stepVoice(level, source)).toBeCloseTo(next, 12);
  });
});

const look = (change: Partial<OrbLook> = {}): OrbLook => ({
  brightness: 1,
  focused: false,
  crisp: 1,
  liveVoice: false,
  noiseAmp: 0.06,
  ...change,
});

describe('the shader’s light and point inputs', () => {
  it.each([
    ['a focused idle orb of the product theme', look({ focused: true }), { voice: 0, thinking: 0 }, 1, 1.5625],
    ['the same orb thinking at level 1', look({ focused: true }), { voice: 0, thinking: 1 }, 1, 3.3625],
    ['an unfocused orb at crisp 1.3', look({ crisp: 1.3 }), { voice: 0, thinking: 0 }, 1, 1.625],
    ['a speaking orb', look({ liveVoice: true }), { voice: 0.5, thinking: 0 }, 1, 1.25 + 3.48],
    ['a voice level without the live voice', look(), { voice: 0.5, thinking: 0 }, 1, 1.25],
    ['a theme at 0.9', look({ brightness: 2, focused: true }), { voice: 0, thinking: 0.5 }, 0.9, (3.125 + 0.9) * 0.9],
  ])('brightness of %s', (_name, orb, levels, theme, expected) => {
    expect(orbBrightness(orb, levels, theme)).toBeCloseTo(expected, 12);
  });

  it.each([
    [look(), { voice: 1, thinking: 0 }, 0.06],
    [look({ liveVoice: true }), { voice: 1, thinking: 0 }, 0.58],
    [look({ noiseAmp: 0.18 }), { voice: 0, thinking: 1 }, 0.26],
    [look({ liveVoice: true, noiseAmp: 0 }), { voice: 0.5, thinking: 0.5 }, 0.3],
  ])('ripple of %j at %j is %s', (orb, levels, expected) => {
    expect(orbRipple(orb, levels)).toBeCloseTo(expected, 12);
  });

  it.each([
    [true, 1.3, 1.4375],
    [false, 1.3, 1.3],
    [false, 0.8, 0.8],
  ])('point scale with focused %s and crisp %s is %s', (focused, crisp, expected) => {
    expect(orbPointScale({ focused, crisp })).toBe(expected);
  });
});

describe('dimplesInOrbFrame', () => {
  const ten: Direction[] = Array.from({ length: 10 }, (_, i) => [i, 0, 0]);

  it('passes the first 8 of ten directions and a count of 8', () => {
    const list = dimplesInOrbFrame(ten, 0);
    expect(list.count).toBe(8);
    expect(list.directions.map((d) => d[0])).toEqual([0, 1, 2, 3, 4, 5, 6, 7]);
  });

  it.each([
    [undefined, 0],
    [[], 0],
    [ten.slice(0, 3), 3],
  ])('counts %j as %i', (directions, count) => {
    expect(dimplesInOrbFrame(directions, 1).count).toBe(count);
  });

  it.each<[string, Direction, number, Direction]>([
    ['unturned', [1, 0, 0], 0, [1, 0, 0]],
    ['a quarter turn', [1, 0, 0], Math.PI / 2, [0, 0, 1]],
    ['a quarter turn of the front', [0, 0, 1], Math.PI / 2, [-1, 0, 0]],
    ['the pole under any turn', [0, 1, 0], 1.2, [0, 1, 0]],
  ])('undoes the group’s turn: %s', (_name, direction, rotation, expected) => {
    const [turned] = dimplesInOrbFrame([direction], rotation).directions;
    // Turning back by the group's own rotation gives the world direction again.
    turned!.forEach((value, i) => expect(value).toBeCloseTo(expected[i]!, 12));
    const [x, , z] = turned!;
    const back = [Math.cos(rotation) * x + Math.sin(rotation) * z, -Math.sin(rotation) * x + Math.cos(rotation) * z];
    expect(back[0]).toBeCloseTo(direction[0], 12);
    expect(back[1]).toBeCloseTo(direction[2], 12);
  });
});

describe('the 2D stand-in', () => {
  it.each([
    ['#00FF00', 'rgba(0,255,0,'],
    ['00ff00', 'rgba(0,255,0,'],
    ['red', 'rgba(255,109,0,'],
    ['#0f0', 'rgba(255,109,0,'],
  ])('glows %j as %s…', (color, rgba) => {
    expect(standInBackground(color)).toBe(
      `radial-gradient(circle at 50% 40%, ${rgba}0.95) 0%, ${rgba}0.7) 22%, ${rgba}0.32) 48%, ${rgba}0.08) 66%, transparent 71%)`,
    );
  });

  it.each([
    [180, '#ff0000', '0 0 63px rgba(255,0,0,0.28), 0 0 144px rgba(255,0,0,0.12)'],
    [100, '#ff0000', '0 0 35px rgba(255,0,0,0.28), 0 0 80px rgba(255,0,0,0.12)'],
    [50, 'nope', '0 0 18px rgba(255,109,0,0.28), 0 0 40px rgba(255,109,0,0.12)'],
  ])('at size %i its glows around %j are %s', (size, color, shadow) => {
    expect(standInShadow(color, size)).toBe(shadow);
  });

  it.each([
    [0, 0.97, 0.88],
    [1, 1.03, 1],
    [0.5, 1, 0.94],
    [1.1, 1.036, 1],
  ])('at breath %s stands at scale %s and opacity %s', (p, scale, opacity) => {
    const pose = standInPose(p);
    expect(pose.scale).toBeCloseTo(scale, 12);
    expect(pose.opacity).toBeCloseTo(opacity, 12);
  });

  it('breathes in to 1.03 and back out to 0.97, over and over', () => {
    const breath = startBreath();
    const scales: number[] = [];
    for (let frame = 0; frame < 60 * 40; frame += 1) scales.push(stepBreath(breath, 1 / 60).scale);
    // Turning points: where the scale changes direction near either end.
    const turnsIn = scales.filter(
      (s, i) => i > 0 && i < scales.length - 1 && s > scales[i - 1]! && s >= scales[i + 1]!,
    );
    const turnsOut = scales.filter(
      (s, i) => i > 0 && i < scales.length - 1 && s < scales[i - 1]! && s <= scales[i + 1]!,
    );
    expect(Math.max(...scales)).toBeGreaterThan(1.025);
    expect(Math.min(...scales.slice(60 * 10))).toBeLessThan(0.975);
    expect(turnsIn.filter((s) => s > 1.02).length).toBeGreaterThanOrEqual(2);
    expect(turnsOut.filter((s) => s < 0.98).length).toBeGreaterThanOrEqual(2);
  });

  describe('one breath sampled for the compositor', () => {
    const cycle = breathCycle();

    it('follows the spring: each sample is the stepped breath at its time, and the loop closes on the start', () => {
      const breath = startBreath();
      const stepped: number[] = [0.97];
      const steps = Math.round(cycle.seconds * 120);
      for (let i = 0; i < steps; i += 1) stepped.push(stepBreath(breath, 1 / 120).scale);
      for (const { at, pose } of cycle.frames.slice(0, -1)) {
        expect(pose.scale).toBeCloseTo(stepped[Math.round(at * steps)]!, 9);
      }
      expect(cycle.frames[0]).toEqual({ at: 0, pose: { scale: 0.97, opacity: 0.88 } });
      expect(cycle.frames.at(-1)).toEqual({ at: 1, pose: cycle.frames[0]!.pose });
      // After one whole cycle the spring heads in again, as at the start.
      expect(breath.target).toBe(1);
    });

    it('breathes in past 1.025 at full opacity and back out, with rising offsets', () => {
      const scales = cycle.frames.map((frame) => frame.pose.scale);
      const top = scales.indexOf(Math.max(...scales));
      expect(scales[top]).toBeGreaterThan(1.025);
      expect(cycle.frames[top]!.pose.opacity).toBe(1);
      expect(Math.min(...scales.slice(top))).toBeLessThan(0.975);
      const offsets = cycle.frames.map((frame) => frame.at);
      expect(offsets.every((at, i) => i === 0 || at > offsets[i - 1]!)).toBe(true);
      expect(cycle.seconds).toBeGreaterThan(2);
      expect(cycle.seconds).toBeLessThan(20);
    });

    it('writes the samples as keyframes on transform and opacity only', () => {
      const css = breathKeyframes('breath', {
        seconds: 4,
        frames: [
          { at: 0, pose: { scale: 0.97, opacity: 0.88 } },
          { at: 1 / 3, pose: { scale: 1.0312345, opacity: 1 } },
          { at: 1, pose: { scale: 0.97, opacity: 0.88 } },
        ],
      });
      expect(css).toBe(
        '@keyframes breath{0%{transform:scale(0.97);opacity:0.88}33.333%{transform:scale(1.0312);opacity:1}' +
          '100%{transform:scale(0.97);opacity:0.88}}',
      );
    });
  });
});
