import { act, renderHook } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import { ManualClock, memoryStorage } from '../../../test/fakes';
import { PENDING_WALKTHROUGH_KEY, START_WALKTHROUGH_EVENT, TOUR_START_DELAY_MS, useTourStart } from './use-tour-start';

function mount(flag: string | null, completed = false) {
  const clock = new ManualClock();
  const session = memoryStorage(flag === null ? {} : { [PENDING_WALKTHROUGH_KEY]: flag });
  const start = vi.fn();
  const hook = renderHook(() => useTourStart({ start, completed: () => completed, clock, session }));
  return { clock, session, start, hook };
}

describe('the tour start', () => {
  it.each([
    ['the flag set', '1', false, 1],
    ['the flag with another value', 'yes', false, 0],
    ['no flag', null, false, 0],
    ['the flag but the tour done', '1', true, 0],
  ])('after a mount with %s', (_name, flag, completed, starts) => {
    const { clock, session, start } = mount(flag, completed);
    act(() => clock.advance(TOUR_START_DELAY_MS - 1));
    expect(start).not.toHaveBeenCalled();
    act(() => clock.advance(1));
    expect(start).toHaveBeenCalledTimes(starts);
    if (flag === '1') expect(session.get(PENDING_WALKTHROUGH_KEY)).toBeNull();
  });

  it('never starts after an unmount', () => {
    const { clock, start, hook } = mount('1');
    act(() => clock.advance(300));
    hook.unmount();
    act(() => clock.advance(TOUR_START_DELAY_MS));
    expect(start).not.toHaveBeenCalled();
  });

  it('starts once per mount, from the flag or the event', () => {
    const { clock, start } = mount(null);
    act(() => {
      window.dispatchEvent(new Event(START_WALKTHROUGH_EVENT));
      window.dispatchEvent(new Event(START_WALKTHROUGH_EVENT));
      clock.advance(TOUR_START_DELAY_MS);
    });
    act(() => {
      window.dispatchEvent(new Event(START_WALKTHROUGH_EVENT));
      clock.advance(TOUR_START_DELAY_MS);
    });
    expect(start).toHaveBeenCalledTimes(1);
  });
});
