// The 2D orb: its glow in the given colour, its glows' sizes, and its
// breathing in the compositor, which stops under reduced motion or when told
// not to breathe and pauses while nobody can see it.
import { act, render } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { breathCycle, breathKeyframes, standInBackground } from './orb-rules';
import { BREATH_ANIMATION, OrbStandIn, type OrbStandInProps } from './orb-stand-in';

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

function setPageHidden(hidden: boolean) {
  Object.defineProperty(document, 'hidden', { configurable: true, get: () => hidden });
  act(() => void document.dispatchEvent(new Event('visibilitychange')));
}

afterEach(() => {
  vi.unstubAllGlobals();
  Reflect.deleteProperty(document, 'hidden');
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
  ])('stands still at scale 1 and opacity 1 %s, with no animation', (_name, reduce, breathe) => {
    reducedMotion(reduce);
    const orb = renderOrb({ color: '#ff6d00', breathe });
    expect(orb.style.transform).toBe('scale(1)');
    expect(orb.style.opacity).toBe('1');
    expect(orb.style.animationName ?? '').toBe('');
  });

  it('breathes through the sampled keyframes, from 0.97 and 0.88, without a script writing frames', () => {
    reducedMotion(false);
    const frames = vi.fn(() => 0);
    vi.stubGlobal('requestAnimationFrame', frames);
    const orb = renderOrb({ color: '#ff6d00' });
    expect(orb.style.transform).toBe('scale(0.97)');
    expect(orb.style.opacity).toBe('0.88');
    expect(orb.style.animationName).toBe(BREATH_ANIMATION);
    expect(orb.style.animationIterationCount).toBe('infinite');
    expect(orb.style.animationDuration).toBe(`${breathCycle().seconds.toFixed(3)}s`);
    const sheets = [...document.querySelectorAll('style')].filter((style) =>
      style.textContent?.startsWith(`@keyframes ${BREATH_ANIMATION}{`),
    );
    expect(sheets).toHaveLength(1);
    expect(sheets[0]!.textContent).toBe(breathKeyframes(BREATH_ANIMATION, breathCycle()));
    expect(frames).not.toHaveBeenCalled();
  });

  it('keeps one sheet for many stand-ins and pauses while the window is hidden', () => {
    reducedMotion(false);
    render(
      <>
        <OrbStandIn color="#ff6d00" />
        <OrbStandIn color="#3a86ff" />
      </>,
    );
    const orbs = document.querySelectorAll<HTMLElement>('[data-orb-stand-in]');
    const sheets = [...document.querySelectorAll('style')].filter((style) =>
      style.textContent?.startsWith(`@keyframes ${BREATH_ANIMATION}{`),
    );
    expect(sheets).toHaveLength(1);
    expect([...orbs].map((orb) => orb.style.animationPlayState)).toEqual(['running', 'running']);
    setPageHidden(true);
    expect([...orbs].map((orb) => orb.style.animationPlayState)).toEqual(['paused', 'paused']);
    setPageHidden(false);
    expect([...orbs].map((orb) => orb.style.animationPlayState)).toEqual(['running', 'running']);
  });
});
