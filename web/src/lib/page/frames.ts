// Animation frames that still come when the page draws none. A hidden or
// starved window gets no frames, and work that finishes on a frame (a reply
// filed once its text is shown) would wait for the window to be seen again.
import type { Clock, TimerHandle } from '../clock';

export interface FrameSource {
  readonly request: (callback: () => void) => number;
  readonly cancel: (handle: number) => void;
}

/** How long a frame may be late before a timer stands in for it. */
export const FRAME_FALLBACK_MS = 200;

export function framesWithFallback(frames: FrameSource, clock: Clock, fallbackMs = FRAME_FALLBACK_MS): FrameSource {
  const pending = new Map<number, { frame: number; timer: TimerHandle }>();
  let next = 0;
  const settle = (id: number) => {
    const entry = pending.get(id);
    if (!entry) return false;
    pending.delete(id);
    frames.cancel(entry.frame);
    clock.clearTimeout(entry.timer);
    return true;
  };
  return {
    request(callback) {
      const id = ++next;
      const run = () => {
        if (settle(id)) callback();
      };
      pending.set(id, { frame: frames.request(run), timer: clock.setTimeout(run, fallbackMs) });
      return id;
    },
    cancel(handle) {
      settle(handle);
    },
  };
}

/** The page's own frames, with the fallback. */
export function pageFrames(clock: Clock): FrameSource {
  return framesWithFallback(
    {
      request: (callback) => requestAnimationFrame(() => callback()),
      cancel: (handle) => cancelAnimationFrame(handle),
    },
    clock,
  );
}
