// The world's slot layout against its rules, checked through a projection
// written here rather than the module's own; and the switcher's small rules.
import { describe, expect, it, vi } from 'vitest';
import {
  computeSlotLayout,
  crispForScale,
  crossingOffset,
  exitOffset,
  initialSwipe,
  occupantSubtitle,
  shortestDirection,
  swapDirection,
  swipeStep,
  viewHalfWidth,
  voiceKeyAction,
  wrapIndex,
  type Slot,
  type SlotLayout,
  type SwipeState,
  type VoiceKeyControls,
} from './focus-slot';

// --- An independent camera -----------------------------------------------------

type V = [number, number, number];
const minus = (p: readonly number[], q: readonly number[]): V => [p[0]! - q[0]!, p[1]! - q[1]!, p[2]! - q[2]!];
const dotOf = (p: readonly number[], q: readonly number[]) => p[0]! * q[0]! + p[1]! * q[1]! + p[2]! * q[2]!;
const norm = (p: V): V => {
  const l = Math.sqrt(dotOf(p, p));
  return [p[0] / l, p[1] / l, p[2] / l];
};
const eye: V = [0, 3.4, 5.1];
const fwd = norm(minus([0, -0.35, 0], eye));
const rightAxis = norm([-fwd[2], 0, fwd[0]]);
const upAxis: V = [
  rightAxis[1] * fwd[2] - rightAxis[2] * fwd[1],
  rightAxis[2] * fwd[0] - rightAxis[0] * fwd[2],
  rightAxis[0] * fwd[1] - rightAxis[1] * fwd[0],
];
const tan25 = Math.tan((25 * Math.PI) / 180);
const RADIUS = 1.6 * 0.765;

function onScreen(slot: Slot) {
  const r = minus(slot.position, eye);
  const depth = Math.max(dotOf(r, fwd), 0.001);
  return {
    x: dotOf(r, rightAxis) / depth / tan25,
    y: dotOf(r, upAxis) / depth / tan25,
    rho: (RADIUS * slot.scale) / depth / tan25,
  };
}

const TOL = 1e-6;

/** Every broken rule of a layout, in words. */
function brokenRules(layout: SlotLayout, aspect: number): string[] {
  const broken: string[] = [];
  const focused = layout.slots.find((slot) => slot.focused)!;
  const sides = layout.slots.filter((slot) => !slot.focused);
  const separate = (p: Slot, q: Slot, what: string) => {
    const space = Math.hypot(...minus(p.position, q.position));
    if (space < 1.35 * RADIUS * (p.scale + q.scale) - TOL) broken.push(`${what}: too close in space`);
    const sp = onScreen(p);
    const sq = onScreen(q);
    if (Math.hypot(sp.x - sq.x, sp.y - sq.y) < 1.25 * (sp.rho + sq.rho) - TOL)
      broken.push(`${what}: overlap on screen`);
  };
  sides.forEach((side, i) => {
    const { x, y, rho } = onScreen(side);
    if (y + rho > 0.9 + TOL) broken.push(`side ${i}: top off screen`);
    if (y - rho < -0.85 - TOL) broken.push(`side ${i}: bottom off screen`);
    if (Math.abs(x) + rho > 0.95 * aspect + TOL) broken.push(`side ${i}: off the side`);
    separate(side, focused, `side ${i} and the focused orb`);
    sides.slice(i + 1).forEach((other, j) => separate(side, other, `sides ${i} and ${i + 1 + j}`));
  });
  return broken;
}

describe('computeSlotLayout', () => {
  it('has no slots for nobody, and fits', () => {
    const layout = computeSlotLayout(0, 0);
    expect(layout.slots).toEqual([]);
    expect(layout.fits).toBe(true);
    expect([layout.cameraDistance, layout.cameraHeight]).toEqual([5.1, 3.4]);
  });

  it('puts a single occupant at the origin at full size', () => {
    expect(computeSlotLayout(1, 0).slots).toEqual([{ position: [0, 0, 0], scale: 1, focused: true }]);
  });

  it('puts the one side orb straight above and behind the focused one, as large as fits', () => {
    const layout = computeSlotLayout(2, 0, 16 / 9);
    const [focused, side] = layout.slots;
    expect(focused).toEqual({ position: [0, 0, 0], scale: 1, focused: true });
    expect(layout.fits).toBe(true);
    expect(side!.focused).toBe(false);
    expect(side!.position[0]).toBeCloseTo(0, 9);
    expect(onScreen(side!).y).toBeGreaterThan(onScreen(focused!).y);
    expect(side!.position[2]).toBeLessThan(0);
    // 0.65 and the next two steps down overlap the focused orb on screen.
    expect(side!.scale).toBeCloseTo(0.474, 3);
    expect(brokenRules(layout, 16 / 9)).toEqual([]);
  });

  it('starts ten occupants on a 4:3 window at the smaller scale', () => {
    const layout = computeSlotLayout(10, 0, 4 / 3);
    const sideScales = layout.slots.filter((slot) => !slot.focused).map((slot) => slot.scale);
    expect(sideScales).toHaveLength(9);
    expect(Math.max(...sideScales)).toBeLessThanOrEqual(0.433);
    if (layout.fits) expect(brokenRules(layout, 4 / 3)).toEqual([]);
  });

  it.each([
    ['a negative aspect', -1],
    ['a zero aspect', 0],
    ['an endless aspect', Number.POSITIVE_INFINITY],
    ['no aspect at all', Number.NaN],
  ])('reads %s as 16:9', (_label, aspect) => {
    expect(computeSlotLayout(4, 1, aspect)).toEqual(computeSlotLayout(4, 1, 16 / 9));
  });

  it('wraps the focus index into the occupants', () => {
    expect(computeSlotLayout(4, 5)).toEqual(computeSlotLayout(4, 1));
    expect(computeSlotLayout(4, -1)).toEqual(computeSlotLayout(4, 3));
  });

  it('answers the same layout again without searching', () => {
    expect(computeSlotLayout(7, 2, 21 / 9)).toBe(computeSlotLayout(7, 2, 21 / 9));
  });

  it('orders side orbs from the one after the focused one, left to right along the arc', () => {
    const layout = computeSlotLayout(5, 2, 16 / 9);
    const xs = [3, 4, 0, 1].map((index) => onScreen(layout.slots[index]!).x);
    expect(xs).toEqual([...xs].sort((p, q) => p - q));
    expect(layout.slots[2]!.focused).toBe(true);
  });

  const counts = Array.from({ length: 11 }, (_, i) => i + 2);
  const aspects = [1, 4 / 3, 16 / 9, 21 / 9];
  it.each(aspects)('keeps every layout it calls fitting inside the rules at aspect %d', (aspect) => {
    for (const count of counts) {
      for (let focus = 0; focus < count; focus += 1) {
        const layout = computeSlotLayout(count, focus, aspect);
        expect(layout.slots).toHaveLength(count);
        expect(layout.slots.filter((slot) => slot.focused)).toEqual([{ position: [0, 0, 0], scale: 1, focused: true }]);
        expect(layout.slots[focus]!.focused).toBe(true);
        if (layout.fits)
          expect({ count, focus, broken: brokenRules(layout, aspect) }).toEqual({ count, focus, broken: [] });
      }
    }
  });
});

describe('moving round the occupants', () => {
  it.each([
    [0, 5, -1, 4],
    [4, 5, 1, 0],
    [2, 5, 7, 4],
    [3, 0, 1, 0],
  ])('wrapIndex(%i, %i, %i) = %i', (index, count, step, expected) => {
    expect(wrapIndex(index, count, step)).toBe(expected);
  });

  it.each([
    [0, 3, 5, -1],
    [0, 2, 4, 1],
    [0, 2, 5, 1],
    [4, 0, 5, 1],
    [0, 4, 5, -1],
    [0, 0, 1, 1],
  ])('shortestDirection(%i, %i, %i) = %i', (from, to, count, expected) => {
    expect(shortestDirection(from, to, count)).toBe(expected);
  });

  it.each([
    [0, 2, 3, -1],
    [2, 0, 3, 1],
    [1, 0, 3, -1],
    [0, 1, 3, 1],
    [0, 2, 5, 1],
  ])('a swap from %i to %i of %i goes %i', (previous, next, count, expected) => {
    expect(swapDirection(previous, next, count)).toBe(expected);
  });
});

describe('off-screen offsets', () => {
  it('widens the view with depth and with the aspect', () => {
    expect(viewHalfWidth(2, 16 / 9)).toBeGreaterThan(viewHalfWidth(0, 16 / 9));
    expect(viewHalfWidth(-3, 16 / 9)).toBe(viewHalfWidth(0, 16 / 9));
    expect(viewHalfWidth(0, 2)).toBeCloseTo(2 * viewHalfWidth(0, 1), 9);
  });

  it('puts an exiting orb just past the edge of the view', () => {
    const focusDepth = dotOf(minus([0, 0, 0], eye), fwd);
    expect(viewHalfWidth(0, 1)).toBeCloseTo(focusDepth * tan25, 9);
    expect(exitOffset(1, 1)).toBeCloseTo(viewHalfWidth(0, 1) + 1.3 + 0.6, 9);
    expect(exitOffset(-1, 1)).toBeCloseTo(viewHalfWidth(0, 1) + 0.6, 9);
  });

  it('slides the carousel far enough for its farthest-out slot', () => {
    const far: Slot = { position: [3, 1, -4], scale: 0.5, focused: false };
    const origin: Slot = { position: [0, 0, 0], scale: 1, focused: true };
    expect(crossingOffset([origin], RADIUS, 16 / 9)).toBeCloseTo(exitOffset(RADIUS, 16 / 9), 9);
    expect(crossingOffset([origin, far], RADIUS, 16 / 9)).toBeCloseTo(
      viewHalfWidth(4, 16 / 9) + RADIUS * 0.5 * 1.3 + 3 + 0.6,
      9,
    );
  });

  it.each([
    [0.65, 1.3],
    [0.325, 0.65],
  ])('crispForScale(%d) = %d', (scale, crisp) => {
    expect(crispForScale(scale)).toBeCloseTo(crisp, 9);
  });
});

describe('swipeStep', () => {
  /** Feeds deltas from `start`, `gapMs` apart; returns the steps taken and the last state. */
  function feed(deltas: readonly number[], start: number, state: SwipeState = initialSwipe, gapMs = 8) {
    const steps: number[] = [];
    deltas.forEach((deltaX, i) => {
      const result = swipeStep(state, { deltaX, deltaY: 0 }, start + i * gapMs);
      state = result.state;
      if (result.step !== 0) steps.push(result.step);
    });
    return { steps, state, end: start + (deltas.length - 1) * gapMs };
  }

  const even = Array.from({ length: 40 }, () => 7.5);
  // A flick: fast at first, a long momentum tail that never drops to 1 px.
  const decaying = Array.from({ length: 40 }, (_, i) => 24 * 0.93 ** i);
  const total = (deltas: readonly number[]) => deltas.reduce((sum, delta) => sum + delta, 0);

  it.each([
    ['even', even],
    ['decaying', decaying],
  ])('moves one occupant per %s flick of 300 px, and one more after a pause', (_label, deltas) => {
    expect(total(deltas)).toBeCloseTo(deltas === even ? 300 : total(decaying), 6);
    const first = feed(deltas, 0);
    expect(first.steps).toEqual([1]);
    const second = feed(deltas, first.end + 250, first.state);
    expect(second.steps).toEqual([1]);
    const back = feed(
      deltas.map((delta) => -delta),
      second.end + 250,
      second.state,
    );
    expect(back.steps).toEqual([-1]);
  });

  it('takes the reverse direction at once within a gesture', () => {
    const there = feed([50, 50], 0);
    expect(there.steps).toEqual([1]);
    expect(feed([-50, -50], there.end + 10, there.state).steps).toEqual([-1]);
  });

  it('ends the latch on a near-still event, and counts afresh after it', () => {
    const there = feed([100, 40], 0);
    const after = feed([0.5, 45, 45], there.end + 10, there.state);
    expect([there.steps, after.steps]).toEqual([[1], [1]]);
  });

  it.each([
    ['mostly vertical', { deltaX: 80, deltaY: 100 }],
    ['a tie', { deltaX: 100, deltaY: -100 }],
  ])('ignores %s scrolling', (_label, delta) => {
    expect(swipeStep(initialSwipe, delta, 0)).toEqual({ state: initialSwipe, step: 0 });
  });

  it('needs 90 px within one gesture', () => {
    expect(feed([60], 0).steps).toEqual([]);
    const slow = feed([60], 0);
    expect(feed([60], 300, slow.state).steps).toEqual([]);
    expect(feed([60], 100, slow.state).steps).toEqual([1]);
  });
});

describe('voiceKeyAction', () => {
  function controls(fields: Partial<Pick<VoiceKeyControls, 'awake' | 'watching' | 'talkOverMedia'>> = {}) {
    return {
      awake: false,
      watching: false,
      talkOverMedia: false,
      wake: vi.fn(),
      sleep: vi.fn(),
      setTalkOverMedia: vi.fn(),
      ...fields,
    };
  }

  function pressOn(target: Element, init: KeyboardEventInit = { key: ' ', code: 'Space' }) {
    const event = new KeyboardEvent('keydown', { ...init, bubbles: true, cancelable: true });
    Object.defineProperty(event, 'target', { value: target });
    return event;
  }

  function mount(html: string): Element {
    document.body.innerHTML = `<main>${html}</main>`;
    return document.querySelector('[data-at]')!;
  }

  it.each([
    ['a text field', '<input data-at type="text">'],
    ['a text area', '<textarea data-at></textarea>'],
    ['a content-editable box', '<div contenteditable="true"><span data-at>x</span></div>'],
    ['a button', '<button><span data-at>Go</span></button>'],
    ['a link', '<a href="#x" data-at>x</a>'],
    ['a list option', '<div role="option" data-at>o</div>'],
    ['a select', '<select data-at><option>1</option></select>'],
    ['a switch', '<div role="switch" data-at></div>'],
    ['a check box', '<div role="checkbox" data-at></div>'],
    ['a radio button', '<div role="radio" data-at></div>'],
    ['a slider', '<div role="slider" data-at></div>'],
    ['a tab', '<div role="tab" data-at></div>'],
    ['a menu item', '<div role="menuitem" data-at></div>'],
    ['a combo box', '<div role="combobox" data-at></div>'],
  ])('does nothing in %s and keeps the default', (_label, html) => {
    const voice = controls();
    const event = pressOn(mount(html));
    expect(voiceKeyAction(event, voice, 'olvy')).toBe('none');
    expect(event.defaultPrevented).toBe(false);
    expect(voice.wake).not.toHaveBeenCalled();
  });

  it.each([
    ['asleep', {}, 'wake'],
    ['awake', { awake: true }, 'sleep'],
    ['awake and watching', { awake: true, watching: true }, 'talk-over'],
    ['awake, watching, already talking over', { awake: true, watching: true, talkOverMedia: true }, 'sleep'],
    ['watching while asleep', { watching: true }, 'wake'],
  ] as const)('on the page body, %s: %s', (_label, fields, outcome) => {
    const voice = controls(fields);
    const event = pressOn(document.body);
    expect(voiceKeyAction(event, voice, 'c0ffee')).toBe(outcome);
    expect(event.defaultPrevented).toBe(true);
    expect(voice.wake.mock.calls).toEqual(outcome === 'wake' ? [['c0ffee']] : []);
    expect(voice.sleep).toHaveBeenCalledTimes(outcome === 'sleep' ? 1 : 0);
    expect(voice.setTalkOverMedia.mock.calls).toEqual(outcome === 'talk-over' ? [[true]] : []);
  });

  it.each([
    ['the code alone', { key: 'Unidentified', code: 'Space' }, 'wake'],
    ['the key alone', { key: ' ', code: '' }, 'wake'],
    ['another key', { key: 'Enter', code: 'Enter' }, 'none'],
    ['a held key repeating', { key: ' ', code: 'Space', repeat: true }, 'none'],
  ] as const)('reads %s', (_label, init, outcome) => {
    const voice = controls();
    expect(voiceKeyAction(pressOn(document.body, init), voice, '')).toBe(outcome);
  });
});

describe('occupantSubtitle', () => {
  it.each([
    ['Olvy', 'Orchestrator · the voice of your world'],
    ['BRAIN', 'Her memory · everything she keeps for you'],
    ['marketplace', 'The shop · what Olvy can become'],
    ['Juno', 'Companion'],
    ['constructor', 'Companion'],
  ])('%s: %s', (label, subtitle) => {
    expect(occupantSubtitle(label)).toBe(subtitle);
  });
});
