// When a press becomes a drag, and where a drop lands on the board.
import type { Point } from './layout';

/** Board units a card must move before the press counts as a drag. */
export const CARD_DRAG_UNITS = 3;
/** Screen pixels under which a release on the background counts as a click. */
export const CLICK_SLOP_PX = 4;
export const REPARENT_DELAY_MS = 150;
export const REPARENT_SLOP_PX = 8;

/** A card press moved far enough, measured in board units, to be a drag rather than a selection. */
export const isCardDrag = (dxPx: number, dyPx: number, zoom: number) => Math.hypot(dxPx, dyPx) / zoom > CARD_DRAG_UNITS;

export const isClickRelease = (dxPx: number, dyPx: number) =>
  Math.abs(dxPx) < CLICK_SLOP_PX && Math.abs(dyPx) < CLICK_SLOP_PX;

/** An archived bot's press becomes a drag only after a pause and a real move, so a plain click never moves it. */
export const isReparentDrag = (elapsedMs: number, dxPx: number, dyPx: number) =>
  elapsedMs >= REPARENT_DELAY_MS && Math.abs(dxPx) + Math.abs(dyPx) > REPARENT_SLOP_PX;

/** A pointer position on the screen as board units. */
export function toBoard(pointer: Point, origin: Point, pan: Point, zoom: number): Point {
  return { x: (pointer.x - origin.x - pan.x) / zoom, y: (pointer.y - origin.y - pan.y) / zoom };
}
