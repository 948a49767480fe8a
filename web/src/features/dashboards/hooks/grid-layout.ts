// Where the cards of a card dashboard sit: a twelve-column grid whose overlaps
// are pushed apart, a drag's cell under the pointer, and a resize by a handle.

export const COLUMNS = 12;
export const GAP = 12;
export const ROW_HEIGHT = 40;
export const ROW_STEP = ROW_HEIGHT + GAP;
export const GRID_PADDING = 16;
/** The grid width before the container is first measured. */
export const INITIAL_GRID_WIDTH = 800;
/** The grid's height without cards. */
export const EMPTY_GRID_HEIGHT = 200;
const MAX_PASSES = 10;
const MIN_SPAN = 2;
const MAX_ROWS = 8;

/** The placement fields of a card as stored; any may be missing. */
export interface GridCard {
  readonly id: string;
  readonly x?: unknown;
  readonly y?: unknown;
  readonly w?: unknown;
  readonly h?: unknown;
}

export interface Cell {
  readonly x: number;
  readonly y: number;
}

export interface Size extends Cell {
  readonly w: number;
  readonly h: number;
}

/** A card being dragged: the cell it shows at, and the cell it came from. */
export interface DragPreview {
  readonly cardId: string;
  readonly column: number;
  readonly row: number;
  readonly origin: Cell;
}

/** A card's box in pixels, from the grid's top left inside its padding. */
export interface Rect {
  readonly x: number;
  readonly y: number;
  readonly width: number;
  readonly height: number;
}

export interface GridLayout {
  readonly rects: ReadonlyMap<string, Rect>;
  /** The lowest bottom plus a gap, or the empty grid's height. */
  readonly height: number;
  readonly columnWidth: number;
  readonly step: number;
}

const count = (value: unknown): number => (typeof value === 'number' && Number.isFinite(value) ? value : 0);
const clamp = (value: number, low: number, high: number) => Math.min(high, Math.max(low, value));

export const columnWidthOf = (gridWidth: number) => (gridWidth - (COLUMNS - 1) * GAP) / COLUMNS;

/** A card's size with the defaults (4 × 3, falsy counts as missing) and at most twelve columns. */
export function sizeOf(card: GridCard): Size {
  const w = Math.min(count(card.w) || 4, COLUMNS);
  return { x: count(card.x), y: count(card.y), w, h: count(card.h) || 3 };
}

const overlaps = (a: Rect, b: Rect) =>
  a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;

/** The rectangles of the cards, overlaps resolved, and the grid's height. */
export function layoutCards(cards: readonly GridCard[], gridWidth: number, preview: DragPreview | null): GridLayout {
  const columnWidth = columnWidthOf(gridWidth);
  const step = columnWidth + GAP;
  const rects: Rect[] = cards.map((card) => {
    const size = sizeOf(card);
    const dragged = preview?.cardId === card.id;
    const column = clamp(dragged ? preview.column : size.x, 0, COLUMNS - size.w);
    const row = Math.max(0, dragged ? preview.row : size.y);
    return {
      x: column * step,
      y: row * ROW_STEP,
      width: size.w * columnWidth + (size.w - 1) * GAP,
      height: size.h * ROW_HEIGHT + (size.h - 1) * GAP,
    };
  });
  const draggedIndex = preview ? cards.findIndex((card) => card.id === preview.cardId) : -1;

  const freeFor = (candidate: Rect, stay: number, mover: number) =>
    rects.every((rect, index) => index === stay || index === mover || !overlaps(candidate, rect));

  const placeMover = (stay: number, mover: number): Rect => {
    const s = rects[stay] as Rect;
    const m = rects[mover] as Rect;
    const span = Math.round((m.width + GAP) / step);
    const at = (column: number, y = m.y): Rect => ({ ...m, x: column * step, y });
    const spots: Rect[] = [];
    // The dragged card's old cell, when the mover fits there inside the grid.
    if (stay === draggedIndex && preview && preview.origin.x + span <= COLUMNS) {
      spots.push(at(preview.origin.x, preview.origin.y * ROW_STEP));
    }
    const right = Math.ceil((s.x + s.width) / step);
    if (right + span <= COLUMNS) spots.push(at(right));
    const left = Math.floor(s.x / step) - span;
    if (left >= 0) spots.push(at(left));
    return (
      spots.find((spot) => freeFor(spot, stay, mover)) ?? { ...m, y: Math.ceil((s.y + s.height) / ROW_STEP) * ROW_STEP }
    );
  };

  for (let pass = 0; pass < MAX_PASSES; pass++) {
    let moved = false;
    for (let i = 0; i < rects.length; i++) {
      for (let j = i + 1; j < rects.length; j++) {
        const a = rects[i] as Rect;
        const b = rects[j] as Rect;
        if (!overlaps(a, b)) continue;
        let stay: number;
        if (i === draggedIndex || j === draggedIndex) stay = i === draggedIndex ? i : j;
        else if (a.y !== b.y) stay = a.y < b.y ? i : j;
        else stay = a.x <= b.x ? i : j;
        const mover = stay === i ? j : i;
        rects[mover] = placeMover(stay, mover);
        moved = true;
      }
    }
    if (!moved) break;
  }

  const bottom = Math.max(...rects.map((rect) => rect.y + rect.height));
  return {
    rects: new Map(cards.map((card, index) => [card.id, rects[index] as Rect])),
    height: rects.length === 0 ? EMPTY_GRID_HEIGHT : bottom + GAP,
    columnWidth,
    step,
  };
}

/** Every card at the cell of its resolved rectangle, so cards pushed aside keep their new places. */
export function settleCards<C extends GridCard>(cards: readonly C[], layout: GridLayout): C[] {
  return cards.map((card) => {
    const rect = layout.rects.get(card.id);
    return rect ? { ...card, x: Math.round(rect.x / layout.step), y: Math.round(rect.y / ROW_STEP) } : card;
  });
}

/**
 * The cell under a dragged grip: `pointer` relative to the grid (scroll
 * included), `grip` the grip's offset within the card in columns and rows.
 */
export function dragCell(pointer: Cell, grip: Cell, step: number): { column: number; row: number } {
  return {
    column: clamp(Math.floor(pointer.x / step - grip.x + 0.5), 0, COLUMNS - 1),
    row: Math.max(0, Math.floor(pointer.y / ROW_STEP - grip.y + 0.5)),
  };
}

/** Compass letters of the eight resize handles. */
export const RESIZE_HANDLES = ['n', 's', 'e', 'w', 'ne', 'nw', 'se', 'sw'] as const;
export type ResizeHandle = (typeof RESIZE_HANDLES)[number];

/**
 * A card's place and size after the pointer moved `dx`, `dy` pixels from where
 * a resize by `handle` began. The bottom edge stops at eight rows; the top edge
 * only at the grid's top, so it can make a card taller.
 */
export function resizeCard(start: Size, handle: ResizeHandle, dx: number, dy: number, step: number): Size {
  let { x, y, w, h } = start;
  if (handle.includes('e')) w = clamp(Math.round((w * step + dx) / step), MIN_SPAN, COLUMNS - x);
  if (handle.includes('w')) {
    const shift = clamp(Math.round(dx / step), -x, w - MIN_SPAN);
    x += shift;
    w -= shift;
  }
  if (handle.includes('s')) h = clamp(Math.round((h * ROW_STEP + dy) / ROW_STEP), MIN_SPAN, MAX_ROWS);
  if (handle.includes('n')) {
    const shift = clamp(Math.round(dy / ROW_STEP), -y, h - MIN_SPAN);
    y += shift;
    h -= shift;
  }
  return { x, y, w, h };
}
