// @vitest-environment node
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { systemClock } from '../clock';
import { FRAME_FALLBACK_MS, framesWithFallback, type FrameSource } from './frames';

// Frames that come only when the test draws them, as in a window nobody sees.
function heldFrames() {
  const waiting = new Map<number, () => void>();
  let next = 0;
  const source: FrameSource = {
    request: (callback) => {
      waiting.set(++next, callback);
      return next;
    },
    cancel: (handle) => void waiting.delete(handle),
  };
  const draw = () => {
    const due = [...waiting.values()];
    waiting.clear();
    for (const callback of due) callback();
  };
  return { source, draw, waiting };
}

describe('frames with a timer behind them', () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  it('runs on the frame when one comes, and not again when the timer is due', () => {
    const held = heldFrames();
    const run = vi.fn();
    framesWithFallback(held.source, systemClock).request(run);
    held.draw();
    vi.advanceTimersByTime(FRAME_FALLBACK_MS * 3);
    expect(run).toHaveBeenCalledTimes(1);
  });

  it('runs on the timer when no frame comes, and not again on a late frame', () => {
    const held = heldFrames();
    const run = vi.fn();
    framesWithFallback(held.source, systemClock).request(run);
    vi.advanceTimersByTime(FRAME_FALLBACK_MS - 1);
    expect(run).not.toHaveBeenCalled();
    vi.advanceTimersByTime(1);
    expect(run).toHaveBeenCalledTimes(1);
    expect(held.waiting.size).toBe(0);
    held.draw();
    expect(run).toHaveBeenCalledTimes(1);
  });

  it('runs neither the frame nor the timer once cancelled', () => {
    const held = heldFrames();
    const run = vi.fn();
    const frames = framesWithFallback(held.source, systemClock);
    frames.cancel(frames.request(run));
    held.draw();
    vi.advanceTimersByTime(FRAME_FALLBACK_MS * 3);
    expect(run).not.toHaveBeenCalled();
  });

  it('keeps two requests apart: cancelling one leaves the other', () => {
    const held = heldFrames();
    const [first, second] = [vi.fn(), vi.fn()];
    const frames = framesWithFallback(held.source, systemClock);
    frames.cancel(frames.request(first));
    frames.request(second);
    vi.advanceTimersByTime(FRAME_FALLBACK_MS);
    expect(first).not.toHaveBeenCalled();
    expect(second).toHaveBeenCalledTimes(1);
  });
});
