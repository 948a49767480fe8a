// The switcher under the world: buttons, dots, keys and swipes move the focus
// round the occupants, and the captions slide the way the focus went.
import { act, render, screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { describe, expect, it } from 'vitest';
import { ManualClock } from '../../../test/fakes';
import { useSwarmStore } from '../../../stores/swarm-store';
import { FocusCarousel } from './focus-carousel';

// The default roster: Olvy, then Brain and Marketplace.
const focusIndex = () => useSwarmStore.getState().focusIndex;
const setFocus = (index: number) => act(() => useSwarmStore.setState({ focusIndex: index }));
const caption = () => document.querySelector('.focus-caption-in');

/** The caption in view, leaving out the one sliding away. */
const shownText = (text: string) => screen.queryByText(text, { ignore: '[aria-hidden="true"] *' });

describe('FocusCarousel', () => {
  it.each([
    ['Switch left', 0, 2, 'left', 'MARKETPLACE'],
    ['Switch right', 2, 0, 'right', 'OLVY'],
    ['Switch right', 0, 1, 'right', 'BRAIN'],
    ['Switch left', 1, 0, 'left', 'OLVY'],
  ])('"%s" at %i of 3 focuses %i, the caption coming from the %s', async (button, from, to, side, _label) => {
    setFocus(from);
    render(<FocusCarousel />);
    await userEvent.click(screen.getByRole('button', { name: button }));
    expect(focusIndex()).toBe(to);
    expect(caption()).toHaveAttribute('data-slide-from', side);
    const label = useSwarmStore.getState().orchestrators[to]!.label;
    expect(shownText(label)).not.toBeNull();
  });

  it('shows the focused occupant’s name and subtitle, and one dot per occupant', async () => {
    render(<FocusCarousel />);
    expect(shownText('Olvy')).not.toBeNull();
    expect(shownText('Orchestrator · the voice of your world')).not.toBeNull();
    const dots = screen.getAllByRole('tab');
    expect(dots.map((dot) => dot.getAttribute('aria-label'))).toEqual([
      'Bring Olvy forward',
      'Bring Brain forward',
      'Bring Marketplace forward',
    ]);
    await userEvent.click(screen.getByRole('tab', { name: 'Bring Brain forward' }));
    expect(focusIndex()).toBe(1);
    expect(screen.getByRole('tab', { name: 'Bring Brain forward' })).toHaveAttribute('aria-selected', 'true');
    expect(shownText('Brain')).not.toBeNull();
    expect(shownText('Her memory · everything she keeps for you')).not.toBeNull();
    expect(shownText('Olvy')).toBeNull();
  });

  it.each([
    [false, true],
    [true, false],
  ])('with the switcher hidden %s, its buttons are reachable: %s', (hidden, reachable) => {
    act(() => useSwarmStore.setState({ switcherHidden: hidden }));
    render(<FocusCarousel />);
    expect(screen.queryAllByRole('button', { name: /^Switch/ })).toHaveLength(reachable ? 2 : 0);
    expect(screen.queryAllByRole('tab')).toHaveLength(reachable ? 3 : 0);
  });

  it('says the world is still waking up when nobody is in it', () => {
    act(() => useSwarmStore.setState({ orchestrators: [] }));
    render(<FocusCarousel />);
    expect(screen.getByText('Your world is still waking up')).toBeVisible();
    expect(screen.queryByRole('button')).toBeNull();
  });

  it('cannot switch with a single occupant', async () => {
    act(() => useSwarmStore.setState({ orchestrators: useSwarmStore.getState().orchestrators.slice(0, 1) }));
    render(<FocusCarousel />);
    expect(screen.getByRole('button', { name: 'Switch left' })).toBeDisabled();
    expect(screen.getByRole('button', { name: 'Switch right' })).toBeDisabled();
    await userEvent.keyboard('{ArrowRight}');
    expect(focusIndex()).toBe(0);
  });

  it.each([
    ['the page', '{ArrowRight}', 0, 1, ''],
    ['the page', '{ArrowLeft}', 0, 2, ''],
    ['the page', '{Home}', 2, 0, ''],
    ['a button', '{ArrowRight}', 0, 1, '<button>Elsewhere</button>'],
    ['a slider', '{ArrowRight}', 0, 0, '<div role="slider" tabindex="0" aria-valuenow="1">s</div>'],
    ['a text field', '{ArrowLeft}', 0, 0, '<input aria-label="Message">'],
    ['a select', '{ArrowRight}', 0, 0, '<select><option>a</option></select>'],
    ['a dialog', '{Home}', 2, 2, '<div role="dialog"><span tabindex="0">d</span></div>'],
    ['a list box', '{ArrowRight}', 0, 0, '<div role="listbox" tabindex="0">l</div>'],
    ['an editable box', '{ArrowRight}', 0, 0, '<div contenteditable="true">e</div>'],
  ])('in %s, %s moves %i to %i', async (_where, keys, from, to, html) => {
    setFocus(from);
    render(
      <>
        <div data-testid="elsewhere" dangerouslySetInnerHTML={{ __html: html }} />
        <FocusCarousel />
      </>,
    );
    const target = screen
      .getByTestId('elsewhere')
      .querySelector<HTMLElement>('button, [tabindex], input, select, [contenteditable]');
    if (target) target.focus();
    await userEvent.keyboard(keys);
    expect(focusIndex()).toBe(to);
  });

  it('leaves a key another view already handled', () => {
    render(<FocusCarousel />);
    const event = new KeyboardEvent('keydown', { key: 'ArrowRight', bubbles: true, cancelable: true });
    event.preventDefault();
    act(() => void window.dispatchEvent(event));
    expect(focusIndex()).toBe(0);
  });

  describe('swipes', () => {
    const wheel = (target: EventTarget, deltaX: number) =>
      act(() => void target.dispatchEvent(new WheelEvent('wheel', { deltaX, deltaY: 0, bubbles: true })));

    /** A 300 px flick in 40 events, 8 ms apart. */
    function flick(clock: ManualClock, target: EventTarget, sign = 1) {
      for (let i = 0; i < 40; i += 1) {
        wheel(target, sign * 7.5);
        clock.advance(8);
      }
    }

    it('moves one occupant per flick, and one more after a pause', () => {
      const clock = new ManualClock();
      render(<FocusCarousel clock={clock} />);
      flick(clock, document.body);
      expect(focusIndex()).toBe(1);
      clock.advance(250);
      flick(clock, document.body);
      expect(focusIndex()).toBe(2);
      clock.advance(250);
      flick(clock, document.body, -1);
      expect(focusIndex()).toBe(1);
    });

    it('listens only while the world is shown', () => {
      const clock = new ManualClock();
      act(() => useSwarmStore.setState({ worldViewHidden: true }));
      render(<FocusCarousel clock={clock} />);
      flick(clock, document.body);
      expect(focusIndex()).toBe(0);
    });

    it.each([
      ['a side panel', '<aside><p data-at>panel</p></aside>'],
      ['a dialog', '<div role="dialog"><p data-at>d</p></div>'],
      ['a menu', '<div role="menu"><p data-at>m</p></div>'],
    ])('ignores swipes over %s', (_label, html) => {
      const clock = new ManualClock();
      render(
        <>
          <div dangerouslySetInnerHTML={{ __html: html }} />
          <FocusCarousel clock={clock} />
        </>,
      );
      flick(clock, document.querySelector('[data-at]')!);
      expect(focusIndex()).toBe(0);
    });

    it('ignores swipes over a box that scrolls up and down', () => {
      const clock = new ManualClock();
      render(
        <>
          <div data-testid="list" style={{ overflowY: 'auto' }}>
            <p data-at>row</p>
          </div>
          <FocusCarousel clock={clock} />
        </>,
      );
      const list = screen.getByTestId('list');
      Object.defineProperty(list, 'scrollHeight', { value: 400, configurable: true });
      Object.defineProperty(list, 'clientHeight', { value: 200, configurable: true });
      flick(clock, document.querySelector('[data-at]')!);
      expect(focusIndex()).toBe(0);
      Object.defineProperty(list, 'scrollHeight', { value: 201, configurable: true });
      flick(clock, document.querySelector('[data-at]')!);
      expect(focusIndex()).toBe(1);
    });
  });
});
