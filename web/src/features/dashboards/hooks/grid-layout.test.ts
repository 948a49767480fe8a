// @vitest-environment node
import { describe, expect, it } from 'vitest';
import {
  dragCell,
  layoutCards,
  resizeCard,
  settleCards,
  type DragPreview,
  type GridCard,
  type ResizeHandle,
  type Size,
} from './grid-layout';

const WIDTH = 800;
const STEP = (WIDTH - 11 * 12) / 12 + 12;

/** The cells of the resolved layout, in card order. */
const cells = (cards: readonly GridCard[], preview: DragPreview | null = null) =>
  settleCards(cards, layoutCards(cards, WIDTH, preview)).map(({ id, x, y }) => ({ id, x, y }));

describe('layoutCards', () => {
  const cases: {
    name: string;
    cards: GridCard[];
    preview?: DragPreview;
    want: { id: string; x: number; y: number }[];
  }[] = [
    {
      name: 'a card overlapping a card of its row moves right of it',
      cards: [
        { id: 'A', x: 0, y: 0, w: 4, h: 3 },
        { id: 'B', x: 2, y: 0, w: 4, h: 3 },
      ],
      want: [
        { id: 'A', x: 0, y: 0 },
        { id: 'B', x: 4, y: 0 },
      ],
    },
    {
      name: 'the lower card finds no room on the right and moves left when that is free',
      cards: [
        { id: 'A', x: 8, y: 0, w: 4, h: 3 },
        { id: 'B', x: 6, y: 1, w: 6, h: 3 },
      ],
      want: [
        { id: 'A', x: 8, y: 0 },
        { id: 'B', x: 2, y: 1 },
      ],
    },
    {
      name: 'the lower card goes below when the place on the left is taken',
      cards: [
        { id: 'A', x: 8, y: 0, w: 4, h: 3 },
        { id: 'B', x: 6, y: 1, w: 6, h: 3 },
        { id: 'C', x: 2, y: 0, w: 2, h: 4 },
      ],
      want: [
        { id: 'A', x: 8, y: 0 },
        { id: 'B', x: 6, y: 3 },
        { id: 'C', x: 2, y: 0 },
      ],
    },
    {
      name: "a card dragged over another sends it to the dragged card's old cell",
      cards: [
        { id: 'A', x: 0, y: 0, w: 4, h: 3 },
        { id: 'B', x: 4, y: 0, w: 4, h: 3 },
      ],
      preview: { cardId: 'A', column: 4, row: 0, origin: { x: 0, y: 0 } },
      want: [
        { id: 'A', x: 4, y: 0 },
        { id: 'B', x: 0, y: 0 },
      ],
    },
    {
      name: 'the dragged card stays even where it is lower; its old cell goes to the first card pushed, the next moves right',
      cards: [
        { id: 'A', x: 0, y: 0, w: 4, h: 3 },
        { id: 'B', x: 0, y: 6, w: 4, h: 3 },
        { id: 'C', x: 0, y: 3, w: 4, h: 3 },
      ],
      preview: { cardId: 'B', column: 0, row: 1, origin: { x: 0, y: 6 } },
      want: [
        { id: 'A', x: 0, y: 6 },
        { id: 'B', x: 0, y: 1 },
        { id: 'C', x: 4, y: 3 },
      ],
    },
    {
      name: 'a card of width 14 is clamped to twelve columns at column 0',
      cards: [{ id: 'A', x: 5, y: 0, w: 14, h: 3 }],
      want: [{ id: 'A', x: 0, y: 0 }],
    },
    {
      name: 'missing and unusable places and sizes take the defaults, a negative row becomes 0',
      cards: [
        { id: 'A', x: 'one', y: -3 },
        { id: 'B', x: 0, y: 0, w: 0, h: null },
      ],
      want: [
        { id: 'A', x: 0, y: 0 },
        { id: 'B', x: 4, y: 0 },
      ],
    },
    {
      name: 'at equal rows the card further left stays',
      cards: [
        { id: 'A', x: 3, y: 0, w: 4, h: 3 },
        { id: 'B', x: 1, y: 0, w: 4, h: 3 },
      ],
      want: [
        { id: 'A', x: 5, y: 0 },
        { id: 'B', x: 1, y: 0 },
      ],
    },
  ];
  it.each(cases)('$name', ({ cards, preview, want }) => {
    expect(cells(cards, preview ?? null)).toEqual(want);
  });

  it('measures rectangles from the grid width and the grid height from the lowest card', () => {
    const layout = layoutCards([{ id: 'A', x: 1, y: 2, w: 2, h: 2 }], 1128, null);
    expect(layout.columnWidth).toBe(83);
    expect(layout.rects.get('A')).toEqual({ x: 95, y: 104, width: 178, height: 92 });
    expect(layout.height).toBe(104 + 92 + 12);
    expect(layoutCards([], WIDTH, null).height).toBe(200);
  });

  // A small seeded generator, so a failing case can be replayed from its seed.
  const random = (seed: number) => () => {
    seed = (seed * 1103515245 + 12345) % 2147483648;
    return seed / 2147483648;
  };

  it('is deterministic and keeps every card within the twelve columns, for random boards and drags', () => {
    for (let seed = 1; seed <= 300; seed++) {
      const next = random(seed);
      const int = (n: number) => Math.floor(next() * n);
      const cards: GridCard[] = Array.from({ length: 1 + int(8) }, (_, i) => ({
        id: `c${i}`,
        x: int(14) - 1,
        y: int(10) - 1,
        w: int(15),
        h: int(6),
      }));
      const dragged = cards[int(cards.length)] as GridCard;
      const preview: DragPreview | null =
        next() < 0.5 ? null : { cardId: dragged.id, column: int(12), row: int(8), origin: { x: int(12), y: int(8) } };
      const first = layoutCards(cards, WIDTH, preview);
      expect(layoutCards(cards, WIDTH, preview), `seed ${seed}`).toEqual(first);
      for (const card of settleCards(cards, first)) {
        const w = Math.min(Number(card.w) || 4, 12);
        expect(card.x, `seed ${seed} ${card.id}`).toBeGreaterThanOrEqual(0);
        expect(Number(card.x) + w, `seed ${seed} ${card.id}`).toBeLessThanOrEqual(12);
      }
    }
  });
});

describe('dragging and resizing', () => {
  it('drags a four-column card to the far right at column 8', () => {
    const cards = [{ id: 'A', x: 0, y: 0, w: 4, h: 3 }];
    const cell = dragCell({ x: 5000, y: 10 }, { x: 0.5, y: 0.5 }, STEP);
    expect(cell).toEqual({ column: 11, row: 0 });
    expect(cells(cards, { cardId: 'A', ...cell, origin: { x: 0, y: 0 } })).toEqual([{ id: 'A', x: 8, y: 0 }]);
  });

  it('rounds the pointer to the nearest cell under the grip, never above or left of the grid', () => {
    expect(dragCell({ x: 2.4 * STEP, y: 3.6 * 52 }, { x: 0, y: 0 }, STEP)).toEqual({ column: 2, row: 4 });
    expect(dragCell({ x: 2.4 * STEP, y: 3.6 * 52 }, { x: 1.5, y: 0.2 }, STEP)).toEqual({ column: 1, row: 3 });
    expect(dragCell({ x: -300, y: -300 }, { x: 0, y: 0 }, STEP)).toEqual({ column: 0, row: 0 });
  });

  const start: Size = { x: 2, y: 7, w: 4, h: 3 };
  const resizes: { name: string; handle: ResizeHandle; dx: number; dy: number; from?: Size; want: Size }[] = [
    { name: 'south stops at 8 rows', handle: 's', dx: 0, dy: 20 * 52, want: { x: 2, y: 7, w: 4, h: 8 } },
    { name: 'south keeps 2 rows', handle: 's', dx: 0, dy: -20 * 52, want: { x: 2, y: 7, w: 4, h: 2 } },
    { name: 'north reaches row 0 at 10 rows', handle: 'n', dx: 0, dy: -20 * 52, want: { x: 2, y: 0, w: 4, h: 10 } },
    { name: 'east stops at 12 − x', handle: 'e', dx: 20 * STEP, dy: 0, want: { x: 2, y: 7, w: 10, h: 3 } },
    { name: 'west stops at column 0', handle: 'w', dx: -20 * STEP, dy: 0, want: { x: 0, y: 7, w: 6, h: 3 } },
    { name: 'west keeps 2 columns', handle: 'w', dx: 20 * STEP, dy: 0, want: { x: 4, y: 7, w: 2, h: 3 } },
    {
      name: 'a corner changes both edges',
      handle: 'nw',
      dx: -1.2 * STEP,
      dy: 0.6 * 52,
      want: { x: 1, y: 8, w: 5, h: 2 },
    },
    { name: 'a move under half a cell changes nothing', handle: 'se', dx: 20, dy: 20, want: start },
  ];
  it.each(resizes)('resizing: $name', ({ handle, dx, dy, want }) => {
    expect(resizeCard(start, handle, dx, dy, STEP)).toEqual(want);
  });
});
