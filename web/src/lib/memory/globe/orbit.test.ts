// @vitest-environment node
import { describe, expect, it } from 'vitest';
import {
  ageWords,
  clampZoom,
  flightSprings,
  flyTo,
  framingPose,
  HOME_POSE,
  initialOrbit,
  isDrag,
  jumpTo,
  labelArea,
  markInteraction,
  packLabels,
  pick,
  poseOf,
  rotateBy,
  setZoom,
  stepOrbit,
  wheelPixels,
  zoomByWheel,
  type OrbitState,
} from './orbit';
import { TEMPLATE_UNIT } from './runtime';

const run = (state: OrbitState, frames: number, autoRotate = false, now = 0) => {
  let s = state;
  for (let i = 0; i < frames; i += 1) s = stepOrbit(s, { dt: 1 / 60, now, autoRotate });
  return s;
};

describe('the orbit camera', () => {
  it.each<[string, (s: OrbitState, sign: 1 | -1) => OrbitState]>([
    ['the wheel', (s, sign) => zoomByWheel(s, wheelPixels(sign * -1e6, 0, 800))],
    ['the keys', (s, sign) => setZoom(s, sign > 0 ? s.zoom * 1.15 : s.zoom / 1.15)],
    ['the buttons', (s, sign) => setZoom(s, sign > 0 ? s.zoom * 1.18 : s.zoom / 1.18)],
  ])('keeps the zoom within 0.5 and 4.5 by %s', (_, step) => {
    let s = initialOrbit();
    for (let i = 0; i < 100; i += 1) s = step(s, 1);
    expect(s.zoom).toBeCloseTo(4.5, 9);
    for (let i = 0; i < 100; i += 1) s = step(s, -1);
    expect(s.zoom).toBeCloseTo(0.5, 9);
  });

  it('converts wheel deltas to pixels, clamped', () => {
    expect(wheelPixels(3, 1, 800)).toBe(48);
    expect(wheelPixels(1, 2, 200)).toBe(200);
    expect(wheelPixels(-1, 2, 800)).toBe(-300);
    expect(wheelPixels(120, 0, 800)).toBe(120);
  });

  it('flies the short way round and ends exactly on the pose, at rest', () => {
    const start = { ...initialOrbit(), theta: 3.1 };
    const flying = flyTo(start, { ...HOME_POSE, theta: -3.1 }, flightSprings.toNode);
    expect(flying.auto!.to.theta - 3.1).toBeCloseTo(2 * Math.PI - 6.2, 9);
    const landed = run(flying, 200);
    expect(landed.auto).toBeNull();
    expect(landed.theta).toBeCloseTo(-3.1 + 2 * Math.PI, 9);
    const midway = run(flying, 20);
    expect(midway.auto).not.toBeNull();
    expect(midway.theta).toBeGreaterThan(3.1);
  });

  it('drops pending input when a flight starts, and a touch cancels the flight', () => {
    const turning = rotateBy(initialOrbit(), 100, 0, 600);
    expect(turning.pendingTheta).toBeLessThan(0);
    const flying = flyTo(turning, HOME_POSE, flightSprings.back);
    expect(flying.pendingTheta).toBe(0);
    expect(markInteraction(flying, 10).auto).toBeNull();
  });

  it('settles dragged turns with damping and keeps phi off the poles', () => {
    const dragged = rotateBy(initialOrbit(), 0, -10_000, 100);
    const settled = run(dragged, 600);
    expect(settled.phi).toBeCloseTo(Math.PI - 0.0001, 9);
    expect(settled.pendingPhi).toBe(0);
  });

  it('turns on its own only after five seconds of rest', () => {
    const rested = markInteraction(initialOrbit(), 0);
    expect(run(rested, 10, true, 4_000).theta).toBe(0);
    expect(run(rested, 60, true, 6_000).theta).toBeCloseTo((-2 * Math.PI * 0.45) / 60, 6);
    expect(run(rested, 60, false, 6_000).theta).toBe(0);
  });

  it('returns to the pose before a selection, not home', () => {
    const looked = jumpTo(initialOrbit(), { ...HOME_POSE, theta: 1, zoom: 2 });
    const before = poseOf(looked);
    const node = { home: [300 * TEMPLATE_UNIT, 0, 0] as const, radius: 4, degree: 3 };
    const framed = framingPose(before, node);
    const zoomed = { ...framed, zoom: Math.min(framed.zoom, Math.max(1.35, before.zoom)) };
    const atNode = run(flyTo(looked, zoomed, flightSprings.toNode), 200);
    expect(atNode.target).toEqual(node.home);
    const back = run(flyTo(atNode, before, flightSprings.back), 200);
    expect(poseOf(back)).toEqual(before);
  });

  it('frames a node from outside along its direction', () => {
    const pose = framingPose(HOME_POSE, { home: [0, 0, 400 * TEMPLATE_UNIT], radius: 2.2, degree: 0 });
    expect(pose.theta).toBeCloseTo(0, 9);
    expect(pose.phi).toBeLessThan(Math.PI / 2);
    expect(pose.zoom).toBe(clampZoom(pose.zoom));
  });
});

describe('picking and the drag threshold', () => {
  it('picks the nearer in depth when two are within a pixel, else the closest', () => {
    const far = { x: 100, y: 100, depth: 9, radius: 5 };
    const near = { x: 100.5, y: 100, depth: 3, radius: 5 };
    expect(pick([far, near], 100, 100)).toBe(1);
    expect(pick([{ ...near, x: 104 }, far], 100, 100)).toBe(1);
    expect(pick([{ ...far, depth: -1 }], 100, 100)).toBe(-1);
    expect(pick([{ x: 0, y: 0, depth: 1, radius: 0 }], 6, 0)).toBe(0);
    expect(pick([{ x: 0, y: 0, depth: 1, radius: 0 }], 7, 0)).toBe(-1);
  });

  it.each([
    [3, false],
    [5, true],
  ])('a %i px move is a drag: %s', (px, drag) => {
    expect(isDrag(px, 0)).toBe(drag);
  });
});

describe('labels and ages', () => {
  it('lays out labels clear of each other unless all are on', () => {
    const area = labelArea(1200, 800);
    const boxes = Array.from({ length: 240 }, (_, i) => ({ x: 600 + (i % 2) * 40, y: 400, width: 128, inFront: true }));
    expect(packLabels(boxes, area, false).filter(Boolean)).toHaveLength(1);
    expect(packLabels(boxes, area, true).filter(Boolean)).toHaveLength(240);
    expect(packLabels([{ x: 100, y: 400, width: 128, inFront: true }], area, true)).toEqual([false]);
    expect(packLabels([{ x: 600, y: 400, width: 128, inFront: false }], area, true)).toEqual([false]);
  });

  it.each([
    [0, 'today'],
    [1, 'yesterday'],
    [29, '29 days ago'],
    [45, '2 mo ago'],
    [400, '1.1 y ago'],
  ])('%i days reads "%s"', (days, words) => {
    expect(ageWords(0, days * 86_400_000)).toBe(words);
  });
});
