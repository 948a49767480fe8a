// The twelve-column grid: measures its width, lays the cards out on every
// redraw, and turns grip drags and handle drags into new places and sizes.
import { useEffect, useRef, useState, type MouseEvent as ReactMouseEvent } from 'react';
import { REDUCED_MOTION, useMediaQuery } from '../../../lib/page/media-query';
import type { DashboardCard } from '../hooks/cards';
import {
  GRID_PADDING,
  INITIAL_GRID_WIDTH,
  ROW_STEP,
  dragCell,
  layoutCards,
  resizeCard,
  settleCards,
  sizeOf,
  type Cell,
  type DragPreview,
  type ResizeHandle,
  type Size,
} from '../hooks/grid-layout';
import { GridCard } from './grid-card';

export interface CardGridProps {
  readonly cards: readonly DashboardCard[];
  /** A drag ended somewhere new: every card at its resolved cell. */
  readonly onMoved: (cards: DashboardCard[]) => void;
  readonly onResized: (cardId: string, size: Size) => void;
  readonly onRemove: (cardId: string) => void;
  readonly onConfigChange: (cardId: string, config: Record<string, unknown>) => void;
}

/** Follows the pointer on the whole window until the button is let go. */
function followPointer(move: (event: MouseEvent) => void, up: () => void) {
  const end = () => {
    window.removeEventListener('mousemove', move);
    window.removeEventListener('mouseup', end);
    up();
  };
  window.addEventListener('mousemove', move);
  window.addEventListener('mouseup', end);
}

export function CardGrid({ cards, onMoved, onResized, onRemove, onConfigChange }: CardGridProps) {
  const scroller = useRef<HTMLDivElement>(null);
  const [gridWidth, setGridWidth] = useState(INITIAL_GRID_WIDTH);
  const [preview, setPreview] = useState<DragPreview | null>(null);
  const [resizing, setResizing] = useState<string | null>(null);
  const reducedMotion = useMediaQuery(REDUCED_MOTION, false);
  const layout = layoutCards(cards, gridWidth, preview);
  // The listeners on the window read the latest of these.
  const latest = useRef({ cards, gridWidth, layout });
  useEffect(() => {
    latest.current = { cards, gridWidth, layout };
  });

  useEffect(() => {
    const element = scroller.current;
    if (!element) return;
    const measure = () => {
      if (element.clientWidth > 0) setGridWidth(element.clientWidth - 2 * GRID_PADDING);
    };
    measure();
    if (typeof ResizeObserver === 'undefined') return;
    const observer = new ResizeObserver(measure);
    observer.observe(element);
    return () => observer.disconnect();
  }, []);

  const pointerOf = (event: { clientX: number; clientY: number }): Cell => {
    const element = scroller.current as HTMLDivElement;
    const box = element.getBoundingClientRect();
    return {
      x: event.clientX - box.left - GRID_PADDING,
      y: event.clientY - box.top - GRID_PADDING + element.scrollTop,
    };
  };

  const startDrag = (card: DashboardCard, event: ReactMouseEvent) => {
    event.preventDefault();
    const { layout: now } = latest.current;
    const rect = now.rects.get(card.id);
    if (!rect) return;
    const start = pointerOf(event);
    const grip = { x: (start.x - rect.x) / now.step, y: (start.y - rect.y) / ROW_STEP };
    const origin = { x: Math.round(rect.x / now.step), y: Math.round(rect.y / ROW_STEP) };
    let shown: DragPreview | null = null;
    followPointer(
      (move) => {
        const cell = dragCell(pointerOf(move), grip, latest.current.layout.step);
        if (shown && shown.column === cell.column && shown.row === cell.row) return;
        shown = { cardId: card.id, ...cell, origin };
        setPreview(shown);
      },
      () => {
        if (!shown) return;
        const { cards: current, gridWidth: width } = latest.current;
        setPreview(null);
        onMoved(settleCards(current, layoutCards(current, width, shown)));
      },
    );
  };

  const startResize = (card: DashboardCard, handle: ResizeHandle, event: ReactMouseEvent) => {
    event.preventDefault();
    event.stopPropagation();
    const from = { x: event.clientX, y: event.clientY };
    const start = sizeOf(card);
    let last = start;
    setResizing(card.id);
    followPointer(
      (move) => {
        const next = resizeCard(
          start,
          handle,
          move.clientX - from.x,
          move.clientY - from.y,
          latest.current.layout.step,
        );
        if (next.x === last.x && next.y === last.y && next.w === last.w && next.h === last.h) return;
        last = next;
        onResized(card.id, next);
      },
      () => setResizing(null),
    );
  };

  return (
    <div ref={scroller} data-card-grid className="min-h-0 flex-1 overflow-auto" style={{ padding: GRID_PADDING }}>
      <div className="relative" style={{ height: layout.height }}>
        {cards.map((card) => (
          <GridCard
            key={card.id}
            card={card}
            rect={layout.rects.get(card.id) ?? { x: 0, y: 0, width: 0, height: 0 }}
            resizing={resizing === card.id}
            dragging={preview?.cardId === card.id}
            reducedMotion={reducedMotion}
            onGrip={(event) => startDrag(card, event)}
            onResizeStart={(handle, event) => startResize(card, handle, event)}
            onRemove={() => onRemove(card.id)}
            onConfigChange={(config) => onConfigChange(card.id, config)}
          />
        ))}
      </div>
    </div>
  );
}
