// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { dropIndexAt, firstOrder, presentNames, renamedTo, reorderColumns, shownColumns } from './kanban';
import { coerceEdit, fieldLabel, popoverPlacement, valueText } from './record-details';
import type { DataRecord } from './schema';

const record = (id: string, data: Record<string, unknown>): DataRecord => ({
  id,
  collection_id: 'c',
  external_id: null,
  data,
  position: 0,
  created_at: '',
  updated_at: '',
});

describe('kanban columns', () => {
  it.each([
    ['dropped on its own place', 'A', 0, ['A', 'B', 'C']],
    ['dropped just after its own place', 'A', 1, ['A', 'B', 'C']],
    ['moved to the end', 'A', 3, ['B', 'C', 'A']],
    ['moved to the front', 'C', 0, ['C', 'A', 'B']],
    ['not in the order', 'Z', 0, ['A', 'B', 'C']],
  ])('reorders A,B,C with a column %s', (_label, column, to, expected) => {
    expect(reorderColumns(['A', 'B', 'C'], column, to)).toEqual(expected);
  });

  it('keeps a column that empties once the order is set, and adds new names after it', () => {
    const before = [record('r1', { status: 'Review' }), record('r2', { status: 'Todo' })];
    const order = firstOrder(before, 'status', ['Done']);
    expect(order).toEqual(['Done', 'Review', 'Todo']);
    const after = [record('r1', { status: 'Blocked' }), record('r2', { status: 'Todo' })];
    expect(shownColumns(order, presentNames(after, 'status', new Map(), ['Done']))).toEqual([
      'Done',
      'Review',
      'Todo',
      'Blocked',
    ]);
    // Before an order exists: the records' columns now (overrides first), then the configured ones, each once.
    const moved = new Map([['r2', 'Done']]);
    expect(shownColumns(null, presentNames([...before, record('r3', {})], 'status', moved, ['Todo']))).toEqual([
      'Review',
      'Done',
      'Todo',
    ]);
  });

  it('drops before a column left of its centre and after it right of it, nowhere between columns', () => {
    const spans = [
      { left: 0, right: 100 },
      { left: 110, right: 210 },
    ];
    expect([dropIndexAt(20, spans), dropIndexAt(60, spans), dropIndexAt(150, spans), dropIndexAt(105, spans)]).toEqual([
      0,
      1,
      1,
      null,
    ]);
  });

  it.each([
    [' Review ', ' Review '],
    ['   ', null],
    ['Todo', null],
    ['Doing', 'Doing'],
  ])('renaming "Todo" to %j keeps %j', (typed, kept) => {
    expect(renamedTo('Todo', typed)).toBe(kept);
  });
});

describe('record details', () => {
  it.each([
    [5, 'abc', 'abc'],
    [5, '5', 5],
    [5, '', ''],
    [false, '1', true],
    [false, 'true', true],
    [true, 'yes', false],
    ['x', '12', '12'],
  ])('an edit of %j to %j saves %j', (old, text, saved) => {
    expect(coerceEdit(old, text)).toStrictEqual(saved);
  });

  it('sits below its anchor inside the window, or centred without one', () => {
    expect(popoverPlacement({ left: 900, bottom: 650 }, { width: 1000, height: 700 })).toEqual({ top: 300, left: 640 });
    expect(popoverPlacement({ left: 20, bottom: 100 }, { width: 1000, height: 700 })).toEqual({ top: 108, left: 20 });
    expect(popoverPlacement(null, { width: 1000, height: 700 })).toBeNull();
  });

  it.each([
    [undefined, '—'],
    [true, 'Yes'],
    [1234.5, '1,234.5'],
    ['2026-03-04', 'Mar 4, 2026'],
    ['2026-13-45 soon', '2026-13-45 soon'],
    [['a', 'b'], 'a, b'],
    [{ a: 1 }, '{"a":1}'],
    ['plain', 'plain'],
  ])('shows %j as %j', (value, shown) => {
    expect(valueText(value)).toBe(shown);
  });

  it('labels a field by its words', () => {
    expect(fieldLabel('due_date')).toBe('Due Date');
  });
});
