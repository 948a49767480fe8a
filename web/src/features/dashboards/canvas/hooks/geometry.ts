// Where things go on the board: edge sides and elbows, resizing, zooming.
import { MIN_WIDTH, ZOOM_MAX, ZOOM_MIN, minHeightOf, type CanvasNode, type Point, type Rect, type Side } from './model';

/** Relative points of the connection dots, one per side. */
export const DOT_POINTS: Readonly<Record<Side, Point>> = {
  top: { x: 0.5, y: 0 },
  right: { x: 1, y: 0.5 },
  bottom: { x: 0.5, y: 1 },
  left: { x: 0, y: 0.5 },
};

/** Edges are drawn this far shifted, so parts at negative coordinates stay inside their layer. */
export const EDGE_LAYER_SHIFT = 2000;

const centre = (rect: Rect): Point => ({ x: rect.x + rect.width / 2, y: rect.y + rect.height / 2 });

/** The sides an edge leaves and enters by, from the centres' offsets. */
export function edgeSides(from: Rect, to: Rect): { fromSide: Side; toSide: Side } {
  const a = centre(from);
  const b = centre(to);
  const dx = b.x - a.x;
  const dy = b.y - a.y;
  if (Math.abs(dx) > Math.abs(dy))
    return dx > 0 ? { fromSide: 'right', toSide: 'left' } : { fromSide: 'left', toSide: 'right' };
  return dy > 0 ? { fromSide: 'bottom', toSide: 'top' } : { fromSide: 'top', toSide: 'bottom' };
}

/** The middle of one side of a rectangle. */
export function sidePoint(rect: Rect, side: Side): Point {
  const dot = DOT_POINTS[side];
  return { x: rect.x + rect.width * dot.x, y: rect.y + rect.height * dot.y };
}

const vertical = (side: Side) => side === 'top' || side === 'bottom';

/** The elbow's corners: through the middle y when both sides are vertical, else through the middle x. */
export function elbowPoints(p1: Point, s1: Side, p2: Point, s2: Side): Point[] {
  if (vertical(s1) && vertical(s2)) {
    const my = (p1.y + p2.y) / 2;
    return [p1, { x: p1.x, y: my }, { x: p2.x, y: my }, p2];
  }
  const mx = (p1.x + p2.x) / 2;
  return [p1, { x: mx, y: p1.y }, { x: mx, y: p2.y }, p2];
}

/** The elbow as path data, every coordinate shifted into the edge layer. */
export function elbowPath(p1: Point, s1: Side, p2: Point, s2: Side, shift = EDGE_LAYER_SHIFT): string {
  return elbowPoints(p1, s1, p2, s2)
    .map((p, i) => `${i === 0 ? 'M' : 'L'} ${p.x + shift} ${p.y + shift}`)
    .join(' ');
}

/** An edge's path between two rectangles, its sides recomputed, and the middle where its "×" sits. */
export function edgeGeometry(from: Rect, to: Rect): { d: string; middle: Point } {
  const { fromSide, toSide } = edgeSides(from, to);
  const p1 = sidePoint(from, fromSide);
  const p2 = sidePoint(to, toSide);
  return { d: elbowPath(p1, fromSide, p2, toSide), middle: { x: (p1.x + p2.x) / 2, y: (p1.y + p2.y) / 2 } };
}

/** A resize handle, named by compass letters: "n", "se", ... */
export type Handle = 'n' | 's' | 'e' | 'w' | 'ne' | 'nw' | 'se' | 'sw';
export const HANDLES: readonly Handle[] = ['n', 's', 'e', 'w', 'ne', 'nw', 'se', 'sw'];

const MEDIA_CHROME = 32;
const MEDIA_MIN_HEIGHT = 112;
const MEDIA_MIN_BODY_WIDTH = 80;

/** A node's rectangle after dragging a handle by (dx, dy) canvas units from where it started. */
export function resizeNode(
  start: Pick<CanvasNode, 'x' | 'y' | 'width' | 'height' | 'type' | 'items' | 'aspectRatio'>,
  handle: Handle,
  dx: number,
  dy: number,
): Rect {
  const minHeight = minHeightOf(start);
  let { x, y, width, height } = start;
  if (handle.includes('e')) width = Math.max(MIN_WIDTH, start.width + dx);
  if (handle.includes('w')) {
    width = Math.max(MIN_WIDTH, start.width - dx);
    x = start.x + start.width - width;
  }
  if (handle.includes('s')) height = Math.max(minHeight, start.height + dy);
  if (handle.includes('n')) {
    height = Math.max(minHeight, start.height - dy);
    y = start.y + start.height - height;
  }
  const ratio = start.aspectRatio;
  if (start.type === 'media' && ratio !== undefined && ratio > 0) {
    height = Math.round(width / ratio) + MEDIA_CHROME;
    if (height < MEDIA_MIN_HEIGHT) {
      height = MEDIA_MIN_HEIGHT;
      width = Math.round(MEDIA_MIN_BODY_WIDTH * ratio);
    }
    // The dragged edge moves; the opposite one stays.
    if (handle.includes('w')) x = start.x + start.width - width;
    if (handle.includes('n')) y = start.y + start.height - height;
  }
  return { x, y, width, height };
}

export const clampZoom = (zoom: number) => Math.min(ZOOM_MAX, Math.max(ZOOM_MIN, zoom));

export interface View {
  readonly pan: Point;
  readonly zoom: number;
}

/** The view after zooming by `factor` about `pointer` (view coordinates): the canvas point under it stays put. */
export function zoomAt(view: View, pointer: Point, factor: number): View {
  const zoom = clampZoom(view.zoom * factor);
  return {
    zoom,
    pan: {
      x: pointer.x - ((pointer.x - view.pan.x) / view.zoom) * zoom,
      y: pointer.y - ((pointer.y - view.pan.y) / view.zoom) * zoom,
    },
  };
}

export const toScreen = (view: View, point: Point): Point => ({
  x: view.pan.x + point.x * view.zoom,
  y: view.pan.y + point.y * view.zoom,
});

export const toCanvas = (view: View, point: Point): Point => ({
  x: (point.x - view.pan.x) / view.zoom,
  y: (point.y - view.pan.y) / view.zoom,
});

/** The dot nearest to a point given relative to the node (0 … 1 each way). */
export function nearestDot(relative: Point): Side {
  let best: Side = 'top';
  let bestDistance = Infinity;
  for (const [side, dot] of Object.entries(DOT_POINTS) as [Side, Point][]) {
    const distance = Math.hypot(relative.x - dot.x, relative.y - dot.y);
    if (distance < bestDistance) {
      best = side;
      bestDistance = distance;
    }
  }
  return best;
}
