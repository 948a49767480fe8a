// @vitest-environment node
// The worker orbs' screen points the whole-system checks click at: the
// stage's camera projection laid onto the canvas's box on the page.
import { PerspectiveCamera } from 'three';
import { describe, expect, it } from 'vitest';
import { screenPoint, workerPointsText } from './worker-orb-points';

function stageCamera(aspect: number) {
  const camera = new PerspectiveCamera(50, aspect, 0.1, 200);
  camera.position.set(0, 0.8, 5.5);
  camera.lookAt(0, 0.8, 0);
  camera.updateMatrixWorld();
  return camera;
}

const box = { left: 10, top: 48, width: 800, height: 600 };

describe('worker orb points', () => {
  it('puts what the camera looks at in the middle of the canvas box, offset by the box’s place', () => {
    expect(screenPoint([0, 0.8, 0], stageCamera(800 / 600), box)).toEqual([410, 348]);
  });

  it('keeps right on the right and up on top, further the nearer the camera', () => {
    const camera = stageCamera(800 / 600);
    const [x, y] = screenPoint([1, 1.8, 0], camera, box);
    expect(x).toBeGreaterThan(410);
    expect(y).toBeLessThan(348);
    const [nearX] = screenPoint([1, 0.8, 2], camera, box);
    expect(nearX).toBeGreaterThan(x);
  });

  it('names each worker with its point, and whether it is in front of its parent', () => {
    const parent: [number, number, number] = [0, 0.8, 0];
    const points = new Map([
      ['olvy-w1', { at: [0, 0.8, 2] as [number, number, number], parent }],
      ['olvy-w2', { at: [-1, 0.8, -2] as [number, number, number], parent }],
    ]);
    const parsed = JSON.parse(workerPointsText(points, stageCamera(800 / 600), box)) as Record<
      string,
      [number, number, boolean]
    >;
    expect(Object.keys(parsed)).toEqual(['olvy-w1', 'olvy-w2']);
    expect(parsed['olvy-w1']).toEqual([410, 348, true]);
    expect(parsed['olvy-w2']![0]).toBeLessThan(410);
    expect(parsed['olvy-w2']![2]).toBe(false);
  });
});
