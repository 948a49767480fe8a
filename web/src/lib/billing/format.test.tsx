import { act, render, screen } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { ManualClock } from '../../test/fakes';
import { AnimatedFigure, FIGURE_MS } from './animated-figure';
import { cubicBezier } from './ease';
import { formatCents, formatCredits } from './format';

describe('billing formats', () => {
  it.each([
    [1234.5, '1,235'],
    [880, '880'],
    [0, '0'],
    [NaN, '—'],
    [Infinity, '—'],
    [null, '—'],
  ])('formatCredits(%s) is %s', (value, text) => {
    expect(formatCredits(value)).toBe(text);
  });

  it.each([
    [1050, 'usd', '$10.50'],
    [500, undefined, '$5.00'],
    [100000, 'usd', '$1,000.00'],
    [1999, 'eur', '€19.99'],
  ])('formatCents(%s, %s) is %s', (cents, currency, text) => {
    expect(formatCents(cents, currency)).toBe(text);
  });

  it('eases along the curve from 0 to 1, ahead of a straight line early on', () => {
    const ease = cubicBezier(0.2, 0.9, 0.3, 1);
    expect(ease(0)).toBe(0);
    expect(ease(1)).toBe(1);
    expect(ease(0.25)).toBeGreaterThan(0.5);
    expect(ease(0.5)).toBeLessThan(ease(0.75));
  });
});

describe('AnimatedFigure', () => {
  afterEach(() => vi.unstubAllGlobals());

  function reducedMotion(reduce: boolean) {
    vi.stubGlobal('matchMedia', (query: string) => ({
      matches: reduce && query === '(prefers-reduced-motion: reduce)',
      addEventListener() {},
      removeEventListener() {},
    }));
  }

  /** Frames that run only when the test steps them. */
  function steppedFrames() {
    const waiting = new Map<number, () => void>();
    let next = 0;
    return {
      request: (callback: () => void) => {
        waiting.set(++next, callback);
        return next;
      },
      cancel: (handle: number) => void waiting.delete(handle),
      step() {
        const due = [...waiting.values()];
        waiting.clear();
        for (const callback of due) callback();
      },
    };
  }

  it('jumps to the new value under reduced motion', () => {
    reducedMotion(true);
    const frames = steppedFrames();
    const { rerender } = render(<AnimatedFigure value={0} clock={new ManualClock()} frames={frames} />);
    rerender(<AnimatedFigure value={880} clock={new ManualClock()} frames={frames} />);
    expect(screen.getByText('880')).toBeInTheDocument();
  });

  it('counts from the old value to the new one over 0.9 s', () => {
    reducedMotion(false);
    const clock = new ManualClock();
    const frames = steppedFrames();
    const { container, rerender } = render(<AnimatedFigure value={0} clock={clock} frames={frames} />);
    rerender(<AnimatedFigure value={1000} clock={clock} frames={frames} />);
    expect(container.textContent).toBe('0');
    clock.time = FIGURE_MS / 2;
    act(() => frames.step());
    const midway = Number(container.textContent?.replace(/,/g, ''));
    expect(midway).toBeGreaterThan(500);
    expect(midway).toBeLessThan(1000);
    clock.time = FIGURE_MS;
    act(() => frames.step());
    expect(container.textContent).toBe('1,000');
  });
});
