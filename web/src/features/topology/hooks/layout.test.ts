// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { memoryStorage } from '../../../test/fakes';
import { cardBox, elbowPath, LAYOUT_KEY, readLayout, saveOverride } from './layout';

describe('layout overrides in page storage', () => {
  it.each<[string, string | undefined, object]>([
    ['nothing stored', undefined, {}],
    ['text that is no JSON', '{x:', {}],
    ['a list', '[1,2]', {}],
    ['a number', '7', {}],
    [
      'entries that are no point are dropped',
      '{"a":{"x":1,"y":2},"b":{"x":"1","y":2},"c":null}',
      { a: { x: 1, y: 2 } },
    ],
  ])('%s', (_case, stored, expected) => {
    const storage = memoryStorage(stored === undefined ? {} : { [LAYOUT_KEY]: stored });
    expect(readLayout(storage)).toEqual(expected);
  });

  it('saving one node keeps the others, and replaces an unreadable value', () => {
    const storage = memoryStorage({ [LAYOUT_KEY]: '{"a":{"x":1,"y":2}}' });
    saveOverride(storage, 'b', { x: 5, y: 6 });
    expect(JSON.parse(storage.get(LAYOUT_KEY) ?? '')).toEqual({ a: { x: 1, y: 2 }, b: { x: 5, y: 6 } });
    storage.set(LAYOUT_KEY, 'broken');
    saveOverride(storage, 'c', { x: 0, y: 1 });
    expect(JSON.parse(storage.get(LAYOUT_KEY) ?? '')).toEqual({ c: { x: 0, y: 1 } });
  });
});

describe('cards and links', () => {
  it.each([
    [0, { left: -140, top: -20, width: 280 }],
    [1, { left: -130, top: -20, width: 260 }],
    [2, { left: -110, top: -20, width: 220 }],
  ])('a card at depth %i', (depth, box) => {
    expect(cardBox({ x: 0, y: 0 }, depth)).toEqual(box);
  });

  it('an elbow runs from below the parent down to the middle, across, and down to the child', () => {
    expect(elbowPath({ x: 0, y: 0 }, { x: 190, y: 130 })).toBe('M 0 22 V 66 H 190 V 110');
  });
});
