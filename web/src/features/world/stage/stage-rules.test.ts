// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { initialCrossing, requestCrossing, stepCrossing } from '../../../lib/world/occupant-crossing';
import { hexToHsl } from '../../../stores/orb-themes';
import type { OrbStream, SpawnedOrb } from '../../../stores/swarm-store';
import {
  arrivalTerm,
  bloomGoal,
  BRAIN_BLOOM,
  cameraEase,
  cameraGoal,
  decayFlash,
  decayPulses,
  enterSlot,
  GREY_WORKER_COLOR,
  orbLook,
  placeStreamParticles,
  pulseTerm,
  retargetSlot,
  spawnedLook,
  stepBloom,
  stepSlot,
  stepSpawnedOrb,
  stepStreams,
  streamLooks,
  streamParticles,
  taskTimeOffset,
  tubeRadius,
  workerColor,
  WORLD_BLOOM,
} from './stage-rules';

const slot = (x: number, scale = 0.5) => ({ position: [x, 1, -3] as const, scale, focused: false });

describe('companion slots', () => {
  it('brings a new companion in from alternating sides, unless it is the first or motion is reduced', () => {
    expect(enterSlot(slot(2), 0, false, false).position).toEqual([9, 1, -3]);
    expect(enterSlot(slot(2), 1, false, false).position).toEqual([-9, 1, -3]);
    expect(enterSlot(slot(2), 1, true, false)).toMatchObject({ position: [2, 1, -3], progress: 1 });
    expect(enterSlot(slot(2), 1, false, true)).toMatchObject({ position: [2, 1, -3], progress: 1 });
  });

  it('moves over 0.42 s along the back-out curve, the scale held within its ends', () => {
    let motion = retargetSlot(enterSlot(slot(0, 0.5), 0, true, false), slot(4, 1), false);
    let overshoot = false;
    for (let i = 0; i < 41; i += 1) {
      motion = stepSlot(motion, 0.01);
      if (motion.position[0] > 4) overshoot = true;
      expect(motion.scale).toBeLessThanOrEqual(1);
    }
    expect(overshoot).toBe(true);
    expect(motion.progress).toBeLessThan(1);
    motion = stepSlot(motion, 0.02);
    expect(motion).toMatchObject({ progress: 1, position: [4, 1, -3], scale: 1 });
  });

  it('jumps to a changed slot under reduced motion and keeps a motion whose slot is unchanged', () => {
    const settled = enterSlot(slot(0), 0, true, false);
    expect(retargetSlot(settled, slot(0), false)).toBe(settled);
    expect(retargetSlot(settled, slot(3), true)).toMatchObject({ position: [3, 1, -3], progress: 1 });
  });
});

describe('camera', () => {
  it('heads above and behind the centre and looks just below it; 3.4 and 5.1 before a layout is known', () => {
    expect(cameraGoal(null)).toEqual({ position: [0, 3.4, 5.1], look: [0, -0.35, 0] });
    expect(cameraGoal({ cameraHeight: 2, cameraDistance: 7 }, [1, 1, 1])).toEqual({
      position: [1, 3, 8],
      look: [1, 0.65, 1],
    });
  });

  it('moves by 1 − 0.02^dt and turns by 1 − 0.05^dt, a long frame counting as 0.05 s', () => {
    expect(cameraEase(0.01)).toEqual({ move: 1 - 0.02 ** 0.01, look: 1 - 0.05 ** 0.01 });
    expect(cameraEase(2)).toEqual(cameraEase(0.05));
  });
});

describe('pulses and emphasis', () => {
  it('lowers pulses by 0.8/s and the flash by 1.6/s, never below 0, and reports no change when all are spent', () => {
    expect(decayPulses({ a: 1, b: 0.1 }, 0.25)).toEqual({ a: 0.8, b: 0 });
    expect(decayPulses({ a: 0 }, 0.25)).toBeNull();
    expect(decayFlash(1, 0.25)).toBeCloseTo(0.6, 10);
    expect(decayFlash(0.1, 0.25)).toBe(0);
  });

  it.each([
    ['the lead while flashing', true, 0.5, 1, 0.375],
    ['the lead without a flash', true, 0, 0.5, 1.2 * 0.5 + Math.sin(6) * 0.5 * 0.4],
    ['a companion ignores the flash', false, 1, 0.25, 1.2 * 0.25 + Math.sin(3) * 0.25 * 0.4],
    ['no pulse', false, 0, 0, 0],
  ])('pulse term: %s', (_, lead, flash, pulse, expected) => {
    expect(pulseTerm(lead, flash, pulse)).toBeCloseTo(expected, 10);
  });

  it('lights an orb by its strongest arriving stream', () => {
    expect(arrivalTerm([{ progress: 0.5, fade: 1 }])).toBe(0);
    expect(arrivalTerm([{ progress: 0.95, fade: 1 }])).toBeCloseTo(1.5 * 0.1 * 6.67, 10);
    const arrived = 1.5 * 0.15 * 6.67 * 0.5 + Math.sin(6) * 0.5 * 0.4 * 0.5;
    expect(
      arrivalTerm([
        { progress: 0.9, fade: 0.2 },
        { progress: 1, fade: 0.5 },
      ]),
    ).toBeCloseTo(arrived, 10);
  });

  it('gives noise 0.18 + 0.15 V and brightness 1.55 (1 + V), plus 0.18 for a hovered orb not in focus', () => {
    const focused = orbLook(1, false, true);
    expect(focused.noise).toBeCloseTo(0.33, 10);
    expect(focused.brightness).toBeCloseTo(3.1, 10);
    expect(orbLook(0, true, false).brightness).toBeCloseTo(1.55 * 1.18, 10);
    expect(orbLook(0, true, true).brightness).toBe(1.55);
  });
});

describe('streams between orbs', () => {
  const stream = (progress: number, fade: number): OrbStream => ({
    id: 's',
    targetId: 't',
    correlationId: 'c',
    progress,
    fade,
  });

  it('travels at 0.7/s to the target, then fades at 0.8/s and is removed once faded', () => {
    expect(stepStreams([stream(0.5, 1)], 0.5)[0]).toMatchObject({ progress: 0.85, fade: 1 });
    expect(stepStreams([stream(0.9, 1)], 0.5)[0]).toMatchObject({ progress: 1, fade: 1 });
    expect(stepStreams([stream(1, 1)], 0.5)[0]!.fade).toBeCloseTo(0.6, 10);
    expect(stepStreams([stream(1, 0.01)], 0.001)).toEqual([]);
  });

  it('adds a thin bright core while the fade is well above 0.15', () => {
    expect(streamLooks(1, 2, 0.2)).toEqual([
      { brightness: 2, radiusScale: 1, noise: 0.2 },
      { brightness: 4.4, radiusScale: 0.08, noise: 0.2 * 0.3 },
    ]);
    const faded = streamLooks(0.155, 2, 0.2);
    expect(faded).toHaveLength(1);
    expect(faded[0]!.brightness).toBeCloseTo(2 * (1 + 0.3 * 0.845), 10);
  });
});

describe('particle streams', () => {
  it('draws the same 500 particles every time, eased towards the ends, spread only mid-way', () => {
    const particles = streamParticles();
    expect(particles).toEqual(streamParticles());
    expect(particles).toHaveLength(500);
    for (const { t, radial, jitter } of particles) {
      expect(t).toBeGreaterThanOrEqual(0);
      expect(t).toBeLessThanOrEqual(1);
      expect(Math.abs(jitter)).toBeLessThanOrEqual(0.02);
      if (t < 0.3 || t > 0.7) expect(radial).toBe(1);
      else expect(radial).toBeGreaterThanOrEqual(0.85);
    }
    expect(particles.some((p) => p.radial < 1)).toBe(true);
    expect(streamParticles(500, 7)).not.toEqual(particles);
  });

  it('narrows from 0.22 of the parent to a waist and widens to 0.65 of the child', () => {
    expect(tubeRadius(0, 2, 1)).toBeCloseTo(0.44, 10);
    expect(tubeRadius(0.5, 2, 1)).toBeCloseTo(0.25 * 0.44, 10);
    expect(tubeRadius(1, 2, 1)).toBeCloseTo(0.65, 10);
    expect(tubeRadius(0.25, 2, 1)).toBeCloseTo(0.11 + 0.33 * 0.25, 10);
  });

  it('places each particle on its ring around the axis from the pushed-out parent to the child', () => {
    const particles = [
      { t: 0, angle: 0, radial: 1, jitter: 0 },
      { t: 1, angle: Math.PI / 2, radial: 1, jitter: 0 },
      { t: 0.5, angle: 1, radial: 0.9, jitter: 0.01 },
    ];
    const out = new Float32Array(9);
    placeStreamParticles(out, particles, [0, 0, 0], 1, [10, 0, 0], 2);
    // Along x: the start is 0.4 of the parent's radius out; each particle sits at its tube radius off the axis.
    expect(out[0]).toBeCloseTo(0.4, 5);
    expect(Math.hypot(out[1]!, out[2]!)).toBeCloseTo(0.22, 5);
    expect(out[3]).toBeCloseTo(10, 5);
    expect(Math.hypot(out[4]!, out[5]!)).toBeCloseTo(1.3, 5);
    expect(out[6]).toBeCloseTo(0.4 + 9.6 * 0.51, 5);
    expect(Math.hypot(out[7]!, out[8]!)).toBeCloseTo(0.25 * 0.22 * 0.9, 5);
  });
});

describe('worker and sub-agent orbs', () => {
  const orb = (change: Partial<SpawnedOrb>): SpawnedOrb => ({
    id: 'p-task',
    agentId: 'scout',
    parentId: 'p',
    taskId: 'task',
    position: [1, 0, 0],
    state: 'emerging',
    birthDelay: 0,
    birthProgress: 0,
    dissolve: 0,
    coneFade: 0.85,
    isWorker: false,
    ...change,
  });

  it('waits out its delay, grows at 0.6/s into an active orb, its stream fading at 0.35/s past 0.4', () => {
    const waiting = stepSpawnedOrb(orb({ birthDelay: 0.3 }), 0.1).orb!;
    expect(waiting.birthDelay).toBeCloseTo(0.2, 10);
    expect(waiting.birthProgress).toBe(0);
    expect(stepSpawnedOrb(orb({ birthProgress: 0.3 }), 0.1).orb).toMatchObject({ birthProgress: 0.36, coneFade: 0.85 });
    const past = stepSpawnedOrb(orb({ birthProgress: 0.5 }), 0.1).orb!;
    expect(past.coneFade).toBeCloseTo(0.815, 10);
    expect(stepSpawnedOrb(orb({ birthProgress: 0.95 }), 0.1).orb!.state).toBe('active');
    expect(stepSpawnedOrb(orb({ state: 'active', coneFade: 0.01 }), 0.1).orb!.coneFade).toBe(0);
  });

  it("dissolves at 0.8/s; a worker's return arrives once, as it crosses 0.6; a dissolved orb is removed", () => {
    let current: SpawnedOrb | null = orb({ state: 'dissolving', isWorker: true });
    let arrivals = 0;
    while (current) {
      const step = stepSpawnedOrb(current, 0.05);
      if (step.returned) arrivals += 1;
      current = step.orb;
    }
    expect(arrivals).toBe(1);
    expect(stepSpawnedOrb(orb({ state: 'dissolving', dissolve: 0.55 }), 0.1).returned).toBe(false);
  });

  it('grows out of its parent at 0.19 of an orb and sends the stream a dissolving orb calls for', () => {
    const look = spawnedLook(orb({ birthProgress: 0.5, coneFade: 0.6 }));
    expect(look.reach).toBe(0.5);
    expect(look.radius).toBeCloseTo(0.19 * 1.6 * 0.765, 10);
    expect(look.brightness).toBeCloseTo(1.55 * 0.3 * 1.3, 10);
    expect(look.outgoing).toEqual({ fade: 0.6, birth: 0.575 });
    expect(look.returning).toBeNull();
    expect(spawnedLook(orb({ state: 'dissolving', dissolve: 0.4, birthProgress: 1 })).outgoing!.fade).toBeCloseTo(
      0.4,
      10,
    );
    expect(spawnedLook(orb({ state: 'dissolving', dissolve: 0.7 })).outgoing).toBeNull();
    const worker = spawnedLook(orb({ state: 'dissolving', dissolve: 0.8, isWorker: true }));
    expect(worker.outgoing).toBeNull();
    expect(worker.returning!.birth).toBe(1);
    expect(worker.returning!.front).toBeCloseTo(0.5, 10);
    expect(spawnedLook(orb({ state: 'dissolving', dissolve: 0.3, isWorker: true })).returning).toEqual({
      birth: 0.5,
      front: 1,
    });
  });

  it('offsets its time by the task hash, unsigned, mod 10000, in hundredths', () => {
    for (const id of ['task', 'a-much-longer-task-id', 'ÿ']) {
      const offset = taskTimeOffset(id);
      expect(offset).toBeGreaterThanOrEqual(0);
      expect(offset).toBeLessThan(100);
      expect(Number.isInteger(Math.round(offset * 100))).toBe(true);
    }
    // "ab": 97 × 31 + 98 = 3105.
    expect(taskTimeOffset('ab')).toBe(31.05);
  });
});

describe("the workers' colour", () => {
  const hue = (hex: string) => Math.round(hexToHsl(hex)[0] * 360);

  it.each([
    ['matched to the lead', '#00ff00', true],
    ['unset', null, false],
  ])('%s: the accent turned 150° (hue 176 for "#FF6D00")', (_, own, synced) => {
    const color = workerColor('#FF6D00', own, synced);
    expect(hue(color)).toBe(176);
    expect(hexToHsl(color)[1]).toBeCloseTo(1, 2);
  });

  it('is "#4FB3FF" for a grey accent', () => {
    expect(workerColor('#808080', null, true)).toBe(GREY_WORKER_COLOR);
    expect(workerColor('#7f8281', null, true)).toBe(GREY_WORKER_COLOR);
  });

  it('turns an own colour 150° only when it and a saturated accent are within 40°', () => {
    const near = workerColor('#FF6D00', '#ff9900', false);
    expect(hue(near)).toBe((36 + 150) % 360);
    expect(workerColor('#FF6D00', '#00aaff', false)).toBe('#00aaff');
    expect(workerColor('#808080', '#ff9900', false)).toBe('#ff9900');
  });
});

describe('soft light', () => {
  it('blends halfway when the brain is halfway in, and follows the goal by 1 − 0.02^dt', () => {
    const crossing = initialCrossing();
    const distances = { olvy: 1, brain: 1, marketplace: 1 };
    requestCrossing(crossing, 'brain', 1, distances);
    stepCrossing(crossing, 0.3, distances);
    stepCrossing(crossing, 0.21, distances);
    const goal = bloomGoal(crossing);
    expect(goal.threshold).toBeCloseTo((WORLD_BLOOM.threshold + BRAIN_BLOOM.threshold) / 2, 10);
    expect(goal.smoothing).toBeCloseTo(0.5, 10);
    expect(goal.intensity).toBeCloseTo(0.675, 10);
    expect(goal.radius).toBeCloseTo(0.575, 10);
    const k = 1 - 0.02 ** 0.1;
    expect(stepBloom(WORLD_BLOOM, BRAIN_BLOOM, 1).intensity).toBeCloseTo(0.9 + (0.45 - 0.9) * k, 10);
  });
});
