// @vitest-environment node
import { describe, expect, it, vi } from 'vitest';
import { stoppable } from './native-call';

describe('stopping a listener whose start may still be on its way', () => {
  it('undoes a start that comes after the stop, and stops a started one once', async () => {
    const late = vi.fn();
    let start!: (unlisten: () => void) => void;
    const stopLate = stoppable(new Promise((done) => (start = done)));
    stopLate();
    expect(late).not.toHaveBeenCalled();
    start(late);
    await vi.waitFor(() => expect(late).toHaveBeenCalledTimes(1));

    const started = vi.fn();
    const stop = stoppable(Promise.resolve(started));
    await Promise.resolve();
    await Promise.resolve();
    expect(started).not.toHaveBeenCalled();
    stop();
    expect(started).toHaveBeenCalledTimes(1);
  });

  it('takes a start that failed as nothing to stop', async () => {
    const stop = stoppable(Promise.reject(new Error('no events here')));
    await Promise.resolve();
    expect(() => stop()).not.toThrow();
  });
});
