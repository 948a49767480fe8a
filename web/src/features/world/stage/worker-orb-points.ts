// Where each worker orb sits on the screen, and whether it is in front of its
// parent, written on the stage as `data-worker-orb-points` for whole-system
// checks to click at. Written only while worker orbs are drawn, and only when
// that text changes.
import { useFrame, useThree } from '@react-three/fiber';
import { useEffect, useRef } from 'react';
import { Vector3, type Camera } from 'three';
import type { Vec3 } from '../../../lib/world/focus-slot';
import type { StageFrame, WorkerPlace } from './stage-frame';

export const WORKER_POINTS_ATTRIBUTE = 'data-worker-orb-points';

export interface ScreenBox {
  readonly left: number;
  readonly top: number;
  readonly width: number;
  readonly height: number;
}

const scratch = new Vector3();

/** `position` as seen by `camera`, in the page's pixels of a canvas laid at `box`; rounded. */
export function screenPoint(position: Vec3, camera: Camera, box: ScreenBox): [number, number] {
  scratch.set(...position).project(camera);
  return [
    Math.round(box.left + ((scratch.x + 1) / 2) * box.width),
    Math.round(box.top + ((1 - scratch.y) / 2) * box.height),
  ];
}

/** Whether `place`'s orb is nearer `camera` than its parent's centre: in front of it, not hidden behind it. */
const nearerThanParent = (place: WorkerPlace, camera: Camera) =>
  camera.position.distanceToSquared(scratch.set(...place.at)) <
  camera.position.distanceToSquared(scratch.set(...place.parent));

/** The attribute's text: each worker's id with its point and whether it is nearer than its parent, in the frame's order. */
export function workerPointsText(places: ReadonlyMap<string, WorkerPlace>, camera: Camera, box: ScreenBox): string {
  const out: Record<string, [number, number, boolean]> = {};
  for (const [id, place] of places) out[id] = [...screenPoint(place.at, camera, box), nearerThanParent(place, camera)];
  return JSON.stringify(out);
}

/** Keeps the stage's attribute in step with the frame's worker positions. */
export function useWorkerOrbPoints(frame: StageFrame): void {
  const gl = useThree((state) => state.gl);
  const written = useRef('');
  useEffect(() => {
    const canvas = gl.domElement;
    return () => canvas.closest('[data-swarm-stage]')?.removeAttribute(WORKER_POINTS_ATTRIBUTE);
  }, [gl]);
  useFrame(({ camera }) => {
    const stage = gl.domElement.closest('[data-swarm-stage]');
    if (!stage) return;
    if (frame.workerPositions.size === 0) {
      if (written.current !== '') stage.removeAttribute(WORKER_POINTS_ATTRIBUTE);
      written.current = '';
      return;
    }
    const text = workerPointsText(frame.workerPositions, camera, gl.domElement.getBoundingClientRect());
    if (text === written.current) return;
    written.current = text;
    stage.setAttribute(WORKER_POINTS_ATTRIBUTE, text);
  });
}
