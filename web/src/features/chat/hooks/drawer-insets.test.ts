import { renderHook } from '@testing-library/react';
import { afterEach, describe, expect, it } from 'vitest';
import { useStageAreaStore } from '../../../stores/stage-area-store';
import { drawerInsets, useDrawerInsets } from './drawer-insets';

const dockInset = () => document.documentElement.style.getPropertyValue('--dock-inset');
const stage = () => {
  const { rightInset, rightFull } = useStageAreaStore.getState();
  return { rightInset, rightFull };
};
const resizeTo = (width: number) => {
  Object.defineProperty(window, 'innerWidth', { configurable: true, value: width });
  window.dispatchEvent(new Event('resize'));
};

afterEach(() => resizeTo(1024));

describe('the drawer insets', () => {
  it.each([
    [400, true, { rightInset: 315, rightFull: 420, dockInset: 376 }],
    [1600, true, { rightInset: 44 + 302, rightFull: 464, dockInset: 420 }],
    [400, false, { rightInset: 44, rightFull: 44, dockInset: 44 }],
  ])('a %s px window, open %s', (width, open, insets) => {
    expect(drawerInsets(width, open)).toEqual(insets);
  });

  it('writes the stage and --dock-inset on every resize, and gives them back on removal', () => {
    resizeTo(400);
    const { rerender, unmount } = renderHook(({ open }) => useDrawerInsets(open), { initialProps: { open: true } });
    expect([stage(), dockInset()]).toEqual([{ rightInset: 315, rightFull: 420 }, '376px']);
    resizeTo(1600);
    expect([stage(), dockInset()]).toEqual([{ rightInset: 346, rightFull: 464 }, '420px']);
    rerender({ open: false });
    expect([stage(), dockInset()]).toEqual([{ rightInset: 44, rightFull: 44 }, '44px']);
    unmount();
    expect(stage()).toEqual({ rightInset: 0, rightFull: 0 });
    expect(document.documentElement.style.getPropertyValue('--dock-inset')).toBe('');
    resizeTo(500);
    expect(stage()).toEqual({ rightInset: 0, rightFull: 0 });
  });
});
