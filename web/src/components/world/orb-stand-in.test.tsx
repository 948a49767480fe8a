// The 2D orb: its glow in the given colour, its glows' sizes, and its
// breathing, which stops under reduced motion or when told not to breathe.
import { act, render } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { standInBackground } from './orb-rules';
import { OrbStandIn, type OrbStandInProps } from './orb-stand-in';

function reducedMotion(reduce: boolean) {
  vi.stubGlobal('matchMedia', (query: string) => ({
    matches: reduce && query === '(prefers-reduced-motion: reduce)',
    media: query,
    addEventListener() {},
    removeEventListener() {},
  }));
}

// The style's own spacing of colours, left out.
const squeeze = (text: string) => text.replace(/\s+/g, '');

function renderOrb(props: OrbStandInProps) {
  const { container } = render(<OrbStandIn {...props} />);
  return container.querySelector<HTMLElement>('[data-orb-stand-in]')!;
}

/** Scale and opacity as drawn after `ms` of frames. */
function poseAfter(orb: HTMLElement, ms: number) {
  act(() => vi.advanceTimersByTime(ms));
  return { transform: orb.style.transform, opacity: Number(orb.style.opacity) };
}

beforeEach(() => vi.useFakeTimers());
afterEach(() => {
  vi.useRealTimers();
  vi.unstubAllGlobals();
});

describe('OrbStandIn', () => {
  it('is a round glow of its size, hidden from assistive technology and not in the way of the pointer', () => {
    reducedMotion(false);
    const orb = renderOrb({ color: '#00ff00' });
    expect(orb).toHaveAttribute('aria-hidden', 'true');
    expect(orb.style.width).toBe('180px');
    expect(orb.style.height).toBe('180px');
    expect(orb.style.borderRadius).toBe('50%');
    expect(orb.style.pointerEvents).toBe('none');
    expect(squeeze(orb.style.backgroundImage)).toBe(squeeze(standInBackground('#00ff00')));
  });

  it.each([
    ['red', 180, 'rgba(255,109,0,0.95) 0%', '0 0 63px rgba(255,109,0,0.28), 0 0 144px rgba(255,109,0,0.12)'],
    ['#3A86FF', 100, 'rgba(58,134,255,0.95) 0%', '0 0 35px rgba(58,134,255,0.28), 0 0 80px rgba(58,134,255,0.12)'],
  ])('glows %j at %i px with %s and the shadow %s', (color, size, stop, shadow) => {
    reducedMotion(false);
    const orb = renderOrb({ color, size });
    expect(squeeze(orb.style.backgroundImage)).toContain(squeeze(stop));
    expect(squeeze(orb.style.boxShadow)).toBe(squeeze(shadow));
  });

  it.each([
    ['under reduced motion', true, true],
    ['told not to breathe', false, false],
  ])('stays at scale 1 and opacity 1 %s', (_name, reduce, breathe) => {
    reducedMotion(reduce);
    const orb = renderOrb({ color: '#ff6d00', breathe });
    const first = poseAfter(orb, 0);
    expect(first).toEqual({ transform: 'scale(1)', opacity: 1 });
    expect(poseAfter(orb, 2_000)).toEqual(first);
    expect(poseAfter(orb, 5_000)).toEqual(first);
  });

  it('breathes from 0.97 and 0.88 towards 1.03 and 1, and back', () => {
    reducedMotion(false);
    const orb = renderOrb({ color: '#ff6d00' });
    expect(poseAfter(orb, 0)).toEqual({ transform: 'scale(0.97)', opacity: 0.88 });
    const scaleOf = (pose: { transform: string }) => Number(/scale\(([^)]+)\)/.exec(pose.transform)![1]);
    const scales: number[] = [];
    for (let i = 0; i < 100; i += 1) scales.push(scaleOf(poseAfter(orb, 100)));
    expect(Math.max(...scales)).toBeGreaterThan(1.02);
    const breathedIn = scales.findIndex((scale) => scale > 1.02);
    expect(Math.min(...scales.slice(breathedIn))).toBeLessThan(0.98);
  });
});
