// The page at rest: marked after a stretch without input or content change,
// unmarked by the next one, on a clock the test moves.
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { ManualClock } from '../../test/fakes';
import { AT_REST_ATTRIBUTE, REST_AFTER_MS, watchPageRest } from './at-rest';

const atRest = () => document.documentElement.hasAttribute(AT_REST_ATTRIBUTE);
// Mutation records arrive in a microtask.
const settle = () => Promise.resolve();

let clock: ManualClock;
let stop: () => void;

beforeEach(() => {
  clock = new ManualClock();
  stop = watchPageRest(document, clock);
});
afterEach(() => {
  stop();
  document.body.replaceChildren();
  Reflect.deleteProperty(document, 'hidden');
});

describe('watchPageRest', () => {
  it('comes to rest only once the whole stretch passed without anything happening', () => {
    clock.advance(REST_AFTER_MS - 1);
    expect(atRest()).toBe(false);
    clock.advance(1);
    expect(atRest()).toBe(true);
  });

  it.each<[string, () => void]>([
    ['a pointer move', () => window.dispatchEvent(new Event('pointermove'))],
    ['a press', () => document.body.dispatchEvent(new Event('pointerdown', { bubbles: true }))],
    ['a key', () => document.body.dispatchEvent(new KeyboardEvent('keydown', { key: 'a', bubbles: true }))],
    ['the wheel', () => document.body.dispatchEvent(new Event('wheel', { bubbles: true }))],
    ['a touch', () => document.body.dispatchEvent(new Event('touchstart', { bubbles: true }))],
    ['focus moving', () => document.body.dispatchEvent(new FocusEvent('focusin', { bubbles: true }))],
  ])('wakes on %s and waits the whole stretch again from it', (_label, input) => {
    clock.advance(REST_AFTER_MS);
    expect(atRest()).toBe(true);
    input();
    expect(atRest()).toBe(false);
    clock.advance(REST_AFTER_MS / 2);
    input();
    clock.advance(REST_AFTER_MS - 1);
    expect(atRest()).toBe(false);
    clock.advance(1);
    expect(atRest()).toBe(true);
  });

  it.each<[string, (text: Text) => void]>([
    ['a node added', () => document.body.append(document.createElement('p'))],
    ['a node removed', (text) => text.remove()],
    ['a text changed', (text) => void (text.data = 'Done')],
  ])('wakes when the content changes: %s', async (_label, change) => {
    const text = document.body.appendChild(document.createTextNode('Working'));
    await settle();
    clock.advance(REST_AFTER_MS);
    expect(atRest()).toBe(true);
    change(text);
    await settle();
    expect(atRest()).toBe(false);
  });

  it('stays at rest when only attributes change, as the paused animations’ own styles do', async () => {
    const element = document.body.appendChild(document.createElement('div'));
    await settle();
    clock.advance(REST_AFTER_MS);
    element.style.transform = 'scale(1.03)';
    element.setAttribute('data-state', 'still');
    await settle();
    expect(atRest()).toBe(true);
  });

  it('wakes when the window is shown again, not when it is hidden', () => {
    clock.advance(REST_AFTER_MS);
    const show = (hidden: boolean) => {
      Object.defineProperty(document, 'hidden', { configurable: true, get: () => hidden });
      document.dispatchEvent(new Event('visibilitychange'));
    };
    show(true);
    expect(atRest()).toBe(true);
    show(false);
    expect(atRest()).toBe(false);
  });

  it('clears the mark and watches no more once stopped', () => {
    clock.advance(REST_AFTER_MS);
    stop();
    expect(atRest()).toBe(false);
    expect(clock.pending()).toEqual([]);
    clock.advance(REST_AFTER_MS);
    expect(atRest()).toBe(false);
  });
});
