// The board's pointer gestures: moving and resizing nodes, drawing edges,
// panning, and zooming with the wheel. Each draws straight into the elements
// while the pointer moves and changes the view's state only when it ends.
import { useEffect, useLayoutEffect, useRef, type MouseEvent as ReactMouseEvent } from 'react';
import type { Clock, TimerHandle } from '../../../../lib/clock';
import { applyCard, applyView, drawPreview, redrawEdgesOf, type BoardElements } from './board-drawing';
import { addEdge, canConnect, placeNode, pressSelection } from './edits';
import { edgeSides, resizeNode, sidePoint, toCanvas, zoomAt, type Handle, type View } from './geometry';
import type { CanvasDocument } from './use-canvas-document';
import type { CanvasNode, Point, Rect, Side } from './model';

/** Where an edge was dragged out of. */
export interface EdgeStart {
  readonly nodeId: string;
  readonly side: Side;
}

/** The menu of new nodes after an edge was released on the empty board. */
export interface NewNodeMenu extends EdgeStart {
  readonly screen: Point;
  readonly canvas: Point;
}

export interface GestureParts {
  readonly board: CanvasDocument;
  readonly elements: BoardElements;
  /** The live rectangles of the nodes, also while they are dragged. */
  readonly rects: Map<string, Rect>;
  readonly view: { current: View };
  readonly setView: (view: View) => void;
  readonly selected: ReadonlySet<string>;
  readonly setSelected: (ids: ReadonlySet<string>) => void;
  readonly connecting: EdgeStart | null;
  readonly setConnecting: (start: EdgeStart | null) => void;
  readonly newNodeMenu: NewNodeMenu | null;
  readonly setNewNodeMenu: (menu: NewNodeMenu | null) => void;
  readonly closeAddMenu: () => void;
  readonly clock: Clock;
}

const MOVE_THRESHOLD = 3;
const CLICK_SLOP = 4;
const WHEEL_SETTLE_MS = 150;

const INTERACTIVE = 'button, textarea, input, video, a, [data-menu]';

type Gesture =
  | { kind: 'move'; id: string; from: Point; start: Rect; real: boolean }
  | { kind: 'resize'; id: string; handle: Handle; from: Point; start: CanvasNode; rect: Rect | null }
  | { kind: 'connect'; start: EdgeStart }
  | { kind: 'pan'; from: Point; start: View };

const client = (event: MouseEvent | ReactMouseEvent): Point => ({ x: event.clientX, y: event.clientY });

export function useBoardGestures(container: { current: HTMLElement | null }, parts: GestureParts) {
  const latest = useRef(parts);
  useLayoutEffect(() => {
    latest.current = parts;
  });
  const gesture = useRef<Gesture | null>(null);
  const listening = useRef<{ move: (event: MouseEvent) => void; up: (event: MouseEvent) => void } | null>(null);

  const stopListening = () => {
    if (!listening.current) return;
    window.removeEventListener('mousemove', listening.current.move);
    window.removeEventListener('mouseup', listening.current.up);
    listening.current = null;
  };

  /** A point of the page in the view's own coordinates. */
  const inView = (point: Point): Point => {
    const box = container.current?.getBoundingClientRect();
    return box ? { x: point.x - box.left, y: point.y - box.top } : point;
  };

  const onMove = (event: MouseEvent) => {
    const g = gesture.current;
    const p = latest.current;
    if (!g) return;
    const zoom = p.view.current.zoom;
    if (g.kind === 'pan') {
      const pan = { x: g.start.pan.x + event.clientX - g.from.x, y: g.start.pan.y + event.clientY - g.from.y };
      p.view.current = { ...g.start, pan };
      applyView(p.elements, p.view.current);
    } else if (g.kind === 'move') {
      const dx = (event.clientX - g.from.x) / zoom;
      const dy = (event.clientY - g.from.y) / zoom;
      if (Math.abs(dx) > MOVE_THRESHOLD || Math.abs(dy) > MOVE_THRESHOLD) g.real = true;
      if (!g.real) return;
      const rect = { ...g.start, x: g.start.x + dx, y: g.start.y + dy };
      p.rects.set(g.id, rect);
      applyCard(p.elements, g.id, rect);
      redrawEdgesOf(p.elements, p.board.current().edges, p.rects, g.id);
    } else if (g.kind === 'resize') {
      const rect = resizeNode(g.start, g.handle, (event.clientX - g.from.x) / zoom, (event.clientY - g.from.y) / zoom);
      g.rect = rect;
      p.rects.set(g.id, rect);
      applyCard(p.elements, g.id, rect);
      redrawEdgesOf(p.elements, p.board.current().edges, p.rects, g.id);
    } else {
      const from = p.rects.get(g.start.nodeId);
      const to = toCanvas(p.view.current, inView(client(event)));
      drawPreview(p.elements, from ? sidePoint(from, g.start.side) : null, to);
    }
  };

  const finishConnect = (start: EdgeStart, event: MouseEvent) => {
    const p = latest.current;
    const target = event.target instanceof Element ? event.target : null;
    const doc = p.board.current();
    const from = doc.nodes.find((node) => node.id === start.nodeId);
    const card = target?.closest<HTMLElement>('[data-node-id]');
    if (card) {
      const toId = card.dataset.nodeId ?? '';
      const to = doc.nodes.find((node) => node.id === toId);
      if (!from || !to || !canConnect(doc, from.id, to.id)) return;
      const dot = target?.closest<HTMLElement>('[data-dot-side]')?.dataset.dotSide as Side | undefined;
      const toSide = dot ?? edgeSides(from, to).toSide;
      p.board.commit(addEdge(doc, { fromNode: from.id, toNode: to.id, fromSide: start.side, toSide }));
      return;
    }
    if (target?.closest(INTERACTIVE) || !container.current?.contains(target)) return;
    const screen = inView(client(event));
    p.setNewNodeMenu({ ...start, screen, canvas: toCanvas(p.view.current, screen) });
  };

  const onUp = (event: MouseEvent) => {
    const g = gesture.current;
    const p = latest.current;
    gesture.current = null;
    stopListening();
    if (!g) return;
    if (g.kind === 'pan') {
      const still = Math.abs(event.clientX - g.from.x) < CLICK_SLOP && Math.abs(event.clientY - g.from.y) < CLICK_SLOP;
      if (still) {
        p.view.current = g.start;
        applyView(p.elements, g.start);
        p.closeAddMenu();
      } else {
        p.setView(p.view.current);
      }
    } else if (g.kind === 'move') {
      const rect = p.rects.get(g.id);
      if (g.real && rect) p.board.commit(placeNode(p.board.current(), g.id, { x: rect.x, y: rect.y }));
    } else if (g.kind === 'resize') {
      if (g.rect) p.board.commit(placeNode(p.board.current(), g.id, g.rect));
    } else {
      drawPreview(p.elements, null, null);
      p.setConnecting(null);
      finishConnect(g.start, event);
    }
  };

  const begin = (next: Gesture) => {
    stopListening();
    gesture.current = next;
    listening.current = { move: onMove, up: onUp };
    window.addEventListener('mousemove', onMove);
    window.addEventListener('mouseup', onUp);
  };

  const onMouseDown = (event: ReactMouseEvent) => {
    const p = latest.current;
    if (event.button !== 0) return;
    const target = event.target as Element;
    if (target.closest('[data-menu]')) return;
    // While the new-node menu is open a press only closes it.
    if (p.newNodeMenu) {
      p.setNewNodeMenu(null);
      return;
    }
    const card = target.closest<HTMLElement>('[data-node-id]');
    if (!card) {
      if (target.closest(INTERACTIVE)) return;
      if (p.connecting) {
        drawPreview(p.elements, null, null);
        p.setConnecting(null);
        gesture.current = null;
        return;
      }
      p.setSelected(new Set());
      begin({ kind: 'pan', from: client(event), start: p.view.current });
      event.preventDefault();
      return;
    }
    if (p.connecting) return;
    const id = card.dataset.nodeId ?? '';
    const node = p.board.current().nodes.find((n) => n.id === id);
    if (!node) return;
    const dot = target.closest<HTMLElement>('[data-dot-side]');
    if (dot) {
      const start = { nodeId: id, side: dot.dataset.dotSide as Side };
      p.setConnecting(start);
      begin({ kind: 'connect', start });
      event.preventDefault();
      return;
    }
    const handle = target.closest<HTMLElement>('[data-handle]');
    if (handle) {
      begin({
        kind: 'resize',
        id,
        handle: handle.dataset.handle as Handle,
        from: client(event),
        start: node,
        rect: null,
      });
      event.preventDefault();
      return;
    }
    p.setSelected(pressSelection(p.selected, id, event.shiftKey));
    if (event.shiftKey || target.closest(INTERACTIVE)) return;
    begin({ kind: 'move', id, from: client(event), start: p.rects.get(id) ?? node, real: false });
    event.preventDefault();
  };

  // The wheel zooms about the pointer, drawn at once and kept once the wheel rests.
  useEffect(() => {
    const element = container.current;
    if (!element) return;
    let settle: TimerHandle | undefined;
    const onWheel = (event: WheelEvent) => {
      const p = latest.current;
      const list = (event.target as Element).closest?.('[data-scroll-list]');
      if (list && list.scrollHeight > list.clientHeight) return;
      event.preventDefault();
      if (event.deltaY === 0) return;
      p.view.current = zoomAt(p.view.current, inView(client(event)), event.deltaY > 0 ? 0.97 : 1.03);
      applyView(p.elements, p.view.current);
      if (settle !== undefined) p.clock.clearTimeout(settle);
      settle = p.clock.setTimeout(() => {
        settle = undefined;
        latest.current.setView(latest.current.view.current);
      }, WHEEL_SETTLE_MS);
    };
    element.addEventListener('wheel', onWheel, { passive: false });
    return () => {
      element.removeEventListener('wheel', onWheel);
      if (settle !== undefined) latest.current.clock.clearTimeout(settle);
    };
    // inView reads the container through its ref.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [container]);

  // A gesture left half-way when the view goes must not keep listening.
  useEffect(() => stopListening, []);

  return { onMouseDown };
}
