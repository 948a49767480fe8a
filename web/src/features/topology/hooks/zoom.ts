// Board zoom: the wheel changes it at once and the view keeps the value a
// little after the last step, so a burst of wheel steps renders once.
import type { Clock, TimerHandle } from '../../../lib/clock';

export const ZOOM_MIN = 0.08;
export const ZOOM_MAX = 2.5;
export const WHEEL_COMMIT_MS = 150;

export const clampZoom = (zoom: number) => Math.min(ZOOM_MAX, Math.max(ZOOM_MIN, zoom));

/** Scrolling down (positive delta) zooms out by 3 %, up zooms in by 3 %. */
export const wheelStep = (zoom: number, deltaY: number) => clampZoom(zoom * (deltaY > 0 ? 0.97 : 1.03));

export const buttonStep = (zoom: number, direction: 'in' | 'out') =>
  clampZoom(zoom * (direction === 'in' ? 1.15 : 0.85));

export const zoomPercent = (zoom: number) => `${Math.round(zoom * 100)}%`;

export interface WheelZoom {
  /** The zoom after this step, applied by the caller at once. */
  step(deltaY: number): number;
  /** Takes a zoom set another way (the buttons) as the current one. */
  set(zoom: number): void;
  current(): number;
  dispose(): void;
}

export function createWheelZoom(initial: number, clock: Clock, commit: (zoom: number) => void): WheelZoom {
  let zoom = initial;
  let timer: TimerHandle | null = null;
  return {
    step(deltaY) {
      zoom = wheelStep(zoom, deltaY);
      if (timer !== null) clock.clearTimeout(timer);
      timer = clock.setTimeout(() => {
        timer = null;
        commit(zoom);
      }, WHEEL_COMMIT_MS);
      return zoom;
    },
    set(next) {
      zoom = next;
    },
    current: () => zoom,
    dispose() {
      if (timer !== null) clock.clearTimeout(timer);
      timer = null;
    },
  };
}
