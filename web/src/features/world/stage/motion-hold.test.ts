// The hold a whole-system check puts on the world: the scene's clock stands
// still while the stage carries it, the first still frame says so, and the
// clock runs again once the hold is taken off.
import { describe, expect, it } from 'vitest';
import { HOLD_ATTRIBUTE, stepUnlessHeld } from './motion-hold';

function stage(hold?: string) {
  const element = document.createElement('div');
  if (hold !== undefined) element.setAttribute(HOLD_ATTRIBUTE, hold);
  return element;
}

describe('the hold on the world’s motion', () => {
  it.each([
    ['no stage', null, 0.9, 0.9, null],
    ['a stage not held', stage(), 0.9, 0.9, null],
    ['a hold just asked for', stage(''), 0.9, 0, 'held'],
    ['a hold answered', stage('held'), 0.9, 0, 'held'],
  ])('%s', (_, element, delta, step, after) => {
    expect(stepUnlessHeld(element, delta)).toBe(step);
    expect(element?.getAttribute(HOLD_ATTRIBUTE) ?? null).toBe(after);
  });

  it('lets the clock run again once the hold is taken off', () => {
    const element = stage('');
    expect(stepUnlessHeld(element, 1)).toBe(0);
    element.removeAttribute(HOLD_ATTRIBUTE);
    expect(stepUnlessHeld(element, 1)).toBe(1);
  });
});
