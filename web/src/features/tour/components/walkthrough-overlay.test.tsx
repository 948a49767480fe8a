import { act, render, screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { ManualClock } from '../../../test/fakes';
import { useAuthStore } from '../../../stores/auth-store';
import { useWalkthroughStore } from '../../../stores/walkthrough-store';
import { cardPlacement } from '../hooks/tour-steps';
import { TOUR_MEASURE_DELAY_MS, WalkthroughOverlay } from './walkthrough-overlay';

// jsdom lays nothing out: an element is shown unless marked hidden, at the box its data-box gives.
function layOut() {
  vi.spyOn(HTMLElement.prototype, 'getClientRects').mockImplementation(function (this: HTMLElement) {
    return (this.closest('[hidden]') ? [] : [{}]) as unknown as DOMRectList;
  });
  vi.spyOn(HTMLElement.prototype, 'getBoundingClientRect').mockImplementation(function (this: HTMLElement) {
    const [left, top, width, height] = (this.dataset.box ?? '0,0,0,0').split(',').map(Number) as [
      number,
      number,
      number,
      number,
    ];
    return { left, top, width, height, right: left + width, bottom: top + height, x: left, y: top } as DOMRect;
  });
}

function Page({ ids }: { ids: readonly { id: string; hidden?: boolean; tooltip?: string }[] }) {
  return (
    <>
      {ids.map((entry, i) => (
        <div
          key={i}
          data-walkthrough-id={entry.id}
          data-walkthrough-tooltip={entry.tooltip}
          data-box="100,100,200,40"
          hidden={entry.hidden}
        />
      ))}
    </>
  );
}

function start(ids: Parameters<typeof Page>[0]['ids']) {
  const clock = new ManualClock();
  const navigate = vi.fn();
  render(
    <>
      <Page ids={ids} />
      <WalkthroughOverlay navigate={navigate} viewIds={new Set(['world', 'tools'])} clock={clock} />
    </>,
  );
  act(() => useWalkthroughStore.getState().start());
  act(() => clock.advance(TOUR_MEASURE_DELAY_MS));
  return { clock, navigate };
}

describe('the guided tour', () => {
  beforeEach(() => {
    localStorage.clear();
    layOut();
    useAuthStore.setState({ user: { id: 'u1', email: 'u1@x.test' } as never });
  });
  afterEach(() => vi.restoreAllMocks());

  it('shows the no-stops card with one dot, and "Finish" marks only this user', async () => {
    start([]);
    expect(screen.getByRole('dialog', { name: 'Nothing to tour right now' })).toBeInTheDocument();
    expect(document.querySelectorAll('[data-dot]')).toHaveLength(1);
    expect(screen.getByText('Done')).toBeInTheDocument();
    await userEvent.click(screen.getByRole('button', { name: 'Finish' }));
    expect(useWalkthroughStore.getState().active).toBe(false);
    expect(localStorage.getItem('olvy_walkthrough_completed_u1')).toBe('true');
    expect(localStorage.getItem('olvy_walkthrough_completed_unknown')).toBeNull();
  });

  it('skips cinematic, hidden and repeated ids; a view id navigates and a HUD id leaves the view', () => {
    const { clock, navigate } = start([
      { id: 'world' },
      { id: 'cinematic-x' },
      { id: 'world' },
      { id: 'tools', hidden: true },
      { id: 'hud-1', tooltip: 'Your companions at a glance' },
    ]);
    expect(useWalkthroughStore.getState().totalSteps).toBe(3);
    expect(screen.getByRole('dialog', { name: 'Your World' })).toBeInTheDocument();
    expect(screen.getByText('Step 1 of 3')).toBeInTheDocument();
    expect(screen.getByRole('button', { name: 'Back' })).toBeDisabled();
    expect(navigate).toHaveBeenCalledWith('world');

    navigate.mockClear();
    act(() => useWalkthroughStore.getState().next());
    act(() => clock.advance(TOUR_MEASURE_DELAY_MS));
    expect(screen.getByRole('dialog', { name: 'Hud-1' })).toHaveTextContent('Your companions at a glance');
    expect(screen.getByRole('button', { name: 'Wrap up' })).toBeInTheDocument();
    expect(navigate).not.toHaveBeenCalled();

    act(() => useWalkthroughStore.getState().next());
    act(() => clock.advance(TOUR_MEASURE_DELAY_MS));
    expect(screen.getByRole('dialog', { name: "You're all set" })).toBeInTheDocument();
  });

  it('shows the card only after the stop is measured', () => {
    const { clock } = start([{ id: 'profile' }, { id: 'conversation' }]);
    act(() => useWalkthroughStore.getState().next());
    expect(screen.queryByRole('dialog')).toBeNull();
    act(() => clock.advance(TOUR_MEASURE_DELAY_MS));
    expect(screen.getByRole('dialog', { name: 'The Conversation' })).toBeInTheDocument();
  });

  it('moves with the arrows and Enter, and Escape skips it', async () => {
    const { clock } = start([{ id: 'profile' }, { id: 'conversation' }]);
    await userEvent.keyboard('{ArrowRight}');
    expect(useWalkthroughStore.getState().stepIndex).toBe(1);
    await userEvent.keyboard('{ArrowLeft}');
    await userEvent.keyboard('{Enter}');
    expect(useWalkthroughStore.getState().stepIndex).toBe(1);
    act(() => clock.advance(TOUR_MEASURE_DELAY_MS));
    await userEvent.keyboard('{Escape}');
    expect(useWalkthroughStore.getState().active).toBe(false);
    expect(localStorage.getItem('olvy_walkthrough_completed_u1')).toBe('true');
  });

  it.each([
    ['beside a box near the right edge', { left: 992, top: -4, width: 216, height: 56 }, { left: 944, top: 16 }],
    ['right of a box on the left', { left: 40, top: 300, width: 100, height: 40 }, { left: 156, top: 292 }],
    ['up from a box near the bottom', { left: 40, top: 760, width: 100, height: 30 }, { left: 156, top: 540 }],
  ])('places the card %s', (_case, box, expected) => {
    expect(cardPlacement(box, { width: 1280, height: 800 })).toEqual(expected);
  });

  it('centres the card without a box', () => {
    expect(cardPlacement(null, { width: 1280, height: 800 })).toBeNull();
  });
});
