// Drawing the board straight into its elements, so that pointer moves never
// redraw the whole board; React draws the same styles from these functions.
import { CARD_MARGIN, GRID_CELL, type CanvasEdge, type Point, type Rect } from './model';
import { EDGE_LAYER_SHIFT, edgeGeometry, type View } from './geometry';

/** The elements drawn into directly, set by their ref callbacks. */
export class BoardElements {
  world: HTMLElement | null = null;
  grid: HTMLElement | null = null;
  preview: SVGGElement | null = null;
  readonly nodes = new Map<string, HTMLElement>();
  readonly edges = new Map<string, SVGGElement>();

  attach(part: 'world' | 'grid', element: HTMLElement | null): void {
    this[part] = element;
  }

  attachPreview(element: SVGGElement | null): void {
    this.preview = element;
  }
}

export const worldTransform = (view: View) => `translate(${view.pan.x}px, ${view.pan.y}px) scale(${view.zoom})`;

export const gridStyle = (view: View) => ({
  backgroundSize: `${GRID_CELL * view.zoom}px ${GRID_CELL * view.zoom}px`,
  backgroundPosition: `${view.pan.x}px ${view.pan.y}px`,
});

/** The card's box: the node's rectangle with the margin that holds the dots. */
export const cardBox = (rect: Rect) => ({
  left: `${rect.x - CARD_MARGIN}px`,
  top: `${rect.y - CARD_MARGIN}px`,
  width: `${rect.width + 2 * CARD_MARGIN}px`,
  height: `${rect.height + 2 * CARD_MARGIN}px`,
});

/** A vertical gradient over the path's own height, in the layer's coordinates. */
export function gradientSpan(d: string): { y1: number; y2: number } {
  const ys = [...d.matchAll(/-?[\d.]+ (-?[\d.]+)/g)].map((m) => Number(m[1]));
  const y1 = Math.min(...ys);
  const y2 = Math.max(...ys);
  return { y1, y2: y2 > y1 ? y2 : y1 + 1 };
}

export function applyView(elements: BoardElements, view: View): void {
  if (elements.world) elements.world.style.transform = worldTransform(view);
  if (elements.grid) Object.assign(elements.grid.style, gridStyle(view));
}

export function applyCard(elements: BoardElements, id: string, rect: Rect): void {
  const card = elements.nodes.get(id);
  if (card) Object.assign(card.style, cardBox(rect));
}

/** Redraws the edges touching a node from the live rectangles. */
export function redrawEdgesOf(
  elements: BoardElements,
  edges: readonly CanvasEdge[],
  rects: ReadonlyMap<string, Rect>,
  nodeId: string,
): void {
  for (const edge of edges) {
    if (edge.fromNode !== nodeId && edge.toNode !== nodeId) continue;
    const from = rects.get(edge.fromNode);
    const to = rects.get(edge.toNode);
    const group = elements.edges.get(edge.id);
    if (!from || !to || !group) continue;
    drawPath(group, edgeGeometry(from, to).d);
  }
}

/** Sets a group's paths and stretches its gradient over them. */
function drawPath(group: SVGGElement, d: string): void {
  group.querySelectorAll('path').forEach((path) => path.setAttribute('d', d));
  const gradient = group.querySelector('linearGradient');
  if (gradient && d !== '') {
    const span = gradientSpan(d);
    gradient.setAttribute('y1', String(span.y1));
    gradient.setAttribute('y2', String(span.y2));
  }
}

/** The line from the side an edge is drawn out of to the pointer. */
export function drawPreview(elements: BoardElements, from: Point | null, to: Point | null): void {
  const group = elements.preview;
  if (!group) return;
  const s = EDGE_LAYER_SHIFT;
  drawPath(group, from && to ? `M ${from.x + s} ${from.y + s} L ${to.x + s} ${to.y + s}` : '');
}
