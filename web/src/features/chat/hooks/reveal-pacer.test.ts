// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { createRevealPacer } from './reveal-pacer';

/** Display frames every 16 ms on a clock the test moves. */
function framesRig() {
  let time = 0;
  let next = 1;
  const waiting = new Map<number, () => void>();
  const shown: Array<{ at: number; text: string; opacity?: number }> = [];
  const pacer = createRevealPacer(
    {
      now: () => time,
      request: (callback) => {
        waiting.set(next, callback);
        return next++;
      },
      cancel: (handle) => void waiting.delete(handle),
    },
    {
      showText: (_slug, text) => void shown.push({ at: time, text }),
      showLeadingOpacity: (opacity) => {
        const last = shown.at(-1);
        if (last) last.opacity = opacity;
      },
    },
  );
  const run = (ms: number) => {
    const end = time + ms;
    while (time + 16 <= end) {
      time += 16;
      const due = [...waiting.values()];
      waiting.clear();
      for (const callback of due) callback();
    }
    time = end;
  };
  const length = () => shown.at(-1)?.text.length ?? 0;
  return { pacer, run, shown, length, now: () => time, pending: () => waiting.size };
}

describe('the reveal pace', () => {
  it('starts 90 ms after the first token, runs four times faster with a long backlog, then slows toward 42 a second', () => {
    const { pacer, run, shown, length } = framesRig();
    pacer.setRevealTarget('x'.repeat(900), 'juno');
    run(80);
    expect(shown).toEqual([]);
    run(16);
    expect(shown[0]).toMatchObject({ text: 'x', at: 96 });
    run(500);
    // 168 characters a second for half a second.
    expect(length() - 1).toBeGreaterThanOrEqual(82);
    expect(length() - 1).toBeLessThanOrEqual(86);

    const near = framesRig();
    near.pacer.setRevealTarget('y'.repeat(60), 'juno');
    near.run(96);
    near.run(1000);
    const revealedInASecond = near.length() - 1;
    // A 60-character backlog starts at 42 + 126 × 60/90 = 126 a second and slows as it shrinks.
    expect(revealedInASecond).toBeGreaterThan(42);
    expect(revealedInASecond).toBeLessThan(60);
  });

  it('fades the newest character in and shows the whole text once caught up', () => {
    const { pacer, run, shown } = framesRig();
    pacer.setRevealTarget('Hello', 'juno');
    run(96 + 16);
    const fading = shown.at(-1)!;
    expect(fading.opacity).toBeGreaterThan(0);
    expect(fading.opacity).toBeLessThan(1);
    run(2000);
    expect(shown.at(-1)).toMatchObject({ text: 'Hello', opacity: 1 });
  });
});

describe('finishing', () => {
  it('lets 200 unrevealed characters finish at 147 a second before filing', () => {
    const { pacer, run, now, length } = framesRig();
    pacer.setRevealTarget('z'.repeat(1000), 'juno');
    run(600);
    const full = 'z'.repeat(length() - 1 + 200);
    const endAt = now();
    let filedAt: number | null = null;
    pacer.finishReveal(full, 'juno', () => void (filedAt = now()));
    run(3000);
    // 200 / 147 ≈ 1.36 s, give or take a frame.
    expect(filedAt! - endAt).toBeGreaterThan(1340);
    expect(filedAt! - endAt).toBeLessThan(1400);
  });

  it('files at once when the end arrives within the first 90 ms', () => {
    const { pacer, run, now, shown } = framesRig();
    pacer.setRevealTarget('z'.repeat(400), 'juno');
    run(48);
    let filedAt: number | null = null;
    pacer.finishReveal('z'.repeat(400), 'juno', () => void (filedAt = now()));
    expect(filedAt).toBe(48);
    run(1000);
    expect(shown).toEqual([]);
  });

  it('a flush runs a waiting filing at once', () => {
    const { pacer, run } = framesRig();
    let filed = 0;
    pacer.setRevealTarget('a'.repeat(500), 'juno');
    run(300);
    pacer.finishReveal('a'.repeat(500), 'juno', () => void (filed += 1));
    pacer.flushReveal('juno');
    run(5000);
    expect(filed).toBe(1);
  });
});
