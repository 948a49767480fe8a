// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { isCardDrag, isClickRelease, isReparentDrag, toBoard } from './gestures';
import { placeText } from './place';

describe('press or drag', () => {
  it.each<[string, number, number, number, boolean]>([
    ['2 units at 100 %', 2, 0, 1, false],
    ['4 units at 100 %', 4, 0, 1, true],
    ['exactly 3 units', 0, 3, 1, false],
    ['4 px at 200 % is 2 units', 4, 0, 2, false],
    ['2 px at 50 % is 4 units', 2, 0, 0.5, true],
  ])('a card moved %s', (_case, dx, dy, zoom, drag) => {
    expect(isCardDrag(dx, dy, zoom)).toBe(drag);
  });

  it.each<[number, number, boolean]>([
    [3, 3, true],
    [4, 0, false],
    [0, -4, false],
    [-3, 2, true],
  ])('a background release moved (%i, %i) counts as a click: %s', (dx, dy, click) => {
    expect(isClickRelease(dx, dy)).toBe(click);
  });

  it.each<[number, number, number, boolean]>([
    [149, 20, 0, false],
    [150, 5, 4, true],
    [400, 4, 4, false],
    [400, -6, 3, true],
  ])('an archived bot held %i ms and moved (%i, %i) drags: %s', (ms, dx, dy, drag) => {
    expect(isReparentDrag(ms, dx, dy)).toBe(drag);
  });

  it('a drop point becomes board units through the origin, the pan and the zoom', () => {
    expect(toBoard({ x: 510, y: 300 }, { x: 10, y: 100 }, { x: 400, y: 60 }, 0.5)).toEqual({ x: 200, y: 280 });
  });
});

describe('the place reported to the cloud', () => {
  it.each<[string, Parameters<typeof placeText>[0], string]>([
    ['nothing selected', null, 'Configure — browsing companion topology'],
    ['a bot', { id: 'b-1', name: 'Scout', role: 'bot' }, 'Configure — viewing bot "Scout" config (id=b-1)'],
    [
      'the root',
      { id: 'olvy', name: 'Olvy', role: 'lead companion' },
      'Configure — viewing orchestrator "Olvy" config (id=olvy)',
    ],
    [
      'a companion',
      { id: 'c-1', name: 'Juno', role: 'companion' },
      'Configure — viewing companion "Juno" config (id=c-1)',
    ],
  ])('%s', (_case, selected, text) => {
    expect(placeText(selected)).toBe(text);
  });
});
