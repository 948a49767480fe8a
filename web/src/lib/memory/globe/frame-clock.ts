// The globe's own time: it moves only while motion is on, and never jumps
// more than a twentieth of a second, however long a frame took.
export const MAX_FRAME_SECONDS = 0.05;

export interface MotionState {
  readonly motionPaused: boolean;
  readonly reducedMotion: boolean;
  readonly documentHidden: boolean;
}

export const motionOn = (m: MotionState) => !m.motionPaused && !m.reducedMotion && !m.documentHidden;

/** The capped frame step, and the globe's time after it. */
export function stepGlobeClock(time: number, frameSeconds: number, motion: MotionState): { dt: number; time: number } {
  const dt = Math.min(Math.max(frameSeconds, 0), MAX_FRAME_SECONDS);
  return motionOn(motion) ? { dt, time: time + dt } : { dt: 0, time };
}
