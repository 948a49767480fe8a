// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { remainingText, ringArcs, shownSteps } from './checklist-rules';

describe('the getting-started steps', () => {
  it('shows the four steps in order, a missing one open with its default title, an unknown one left out', () => {
    const steps = shownSteps({
      items: [
        { id: 'first_task', title: 'Watch Olvy work', completed_at: '2026-01-01T00:00:00Z' },
        { id: 'tour', title: 'Take the tour', completed_at: null },
        { id: 'first_automation', title: 'Put something on autopilot' },
        { id: 'extra', title: 'Something new' },
      ],
    });
    expect(steps.map((s) => [s.id, s.title, s.done])).toEqual([
      ['tour', 'Take the tour', false],
      ['connect', 'Connect your platforms and tools', false],
      ['first_automation', 'Put something on autopilot', false],
      ['first_task', 'Watch Olvy work', true],
    ]);
  });

  it.each([
    [0, 'All done'],
    [1, 'One left'],
    [4, 'Four left'],
    [10, 'Ten left'],
    [11, '11 left'],
  ])('%i left reads "%s"', (left, text) => {
    expect(remainingText(left)).toBe(text);
  });

  it('draws arcs of 360/total less the gap from −84° for four steps, the done ones first', () => {
    const arcs = ringArcs(4, 3);
    expect(arcs.map((a) => [a.start, a.sweep, a.done])).toEqual([
      [-84, 78, true],
      [6, 78, true],
      [96, 78, true],
      [186, 78, false],
    ]);
  });

  it('keeps each arc at least 4° when there are many steps', () => {
    expect(new Set(ringArcs(40, 0).map((a) => a.sweep))).toEqual(new Set([4]));
  });
});
