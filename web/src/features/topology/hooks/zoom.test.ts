// @vitest-environment node
import { describe, expect, it, vi } from 'vitest';
import { ManualClock } from '../../../test/fakes';
import { buttonStep, createWheelZoom, zoomPercent } from './zoom';

describe('wheel zoom', () => {
  it('one step down from 100 % shows 97 % once committed', () => {
    const clock = new ManualClock();
    const commit = vi.fn();
    const zoom = createWheelZoom(1, clock, commit);
    expect(zoomPercent(zoom.step(40))).toBe('97%');
    clock.advance(149);
    expect(commit).not.toHaveBeenCalled();
    clock.advance(1);
    expect(commit.mock.calls.map(([z]) => zoomPercent(z as number))).toEqual(['97%']);
  });

  it.each<[string, number, string]>([
    ['down', 40, '8%'],
    ['up', -40, '250%'],
  ])('a long burst %s stops at the bound and commits once', (_case, delta, shown) => {
    const clock = new ManualClock();
    const commit = vi.fn();
    const zoom = createWheelZoom(1, clock, commit);
    for (let i = 0; i < 200; i++) {
      zoom.step(delta);
      clock.advance(20);
    }
    expect(commit).not.toHaveBeenCalled();
    clock.advance(150);
    expect(commit).toHaveBeenCalledTimes(1);
    expect(zoomPercent(commit.mock.calls[0]?.[0] as number)).toBe(shown);
  });

  it.each<[number, 'in' | 'out', string]>([
    [1, 'in', '115%'],
    [1, 'out', '85%'],
    [2.4, 'in', '250%'],
    [0.09, 'out', '8%'],
  ])('the buttons from %f zoom %s to %s', (from, direction, shown) => {
    expect(zoomPercent(buttonStep(from, direction))).toBe(shown);
  });
});
