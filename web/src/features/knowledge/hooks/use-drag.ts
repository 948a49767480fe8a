// Dragging rows of the sidebar with the pointer. A press becomes a drag only
// once the pointer has moved more than 8 px and more than 150 ms have passed,
// so a click stays a click; the click that ends a drag is swallowed.
import { useCallback, useEffect, useRef, useState, type PointerEvent as ReactPointerEvent } from 'react';
import { systemClock, type Clock } from '../../../lib/clock';
import { swallowReleaseClick } from '../../../lib/page/release-click';
import { folderBand, itemBand, type Band } from './drop-rules';

export const DRAG_DISTANCE_PX = 8;
export const DRAG_DELAY_MS = 150;

export type RowKind = 'entry' | 'upload' | 'folder';

export interface DragSubject {
  readonly kind: RowKind;
  readonly id: string;
  readonly label: string;
}

export interface DropSpot {
  readonly kind: RowKind;
  readonly id: string;
  readonly band: Band;
}

/** The row under a point, found by its `data-drop-kind` and `data-drop-id`, and the band the point is in. */
export function spotAt(x: number, y: number): DropSpot | null {
  const row = document.elementFromPoint(x, y)?.closest<HTMLElement>('[data-drop-kind]');
  const kind = row?.dataset.dropKind;
  const id = row?.dataset.dropId;
  if (!row || !id || (kind !== 'entry' && kind !== 'upload' && kind !== 'folder')) return null;
  const box = row.getBoundingClientRect();
  const offset = y - box.top;
  return { kind, id, band: kind === 'folder' ? folderBand(offset, box.height) : itemBand(offset, box.height) };
}

export interface DragState {
  readonly subject: DragSubject;
  readonly x: number;
  readonly y: number;
  readonly spot: DropSpot | null;
}

interface Press {
  readonly subject: DragSubject;
  readonly x: number;
  readonly y: number;
  readonly at: number;
  dragging: boolean;
}

export interface DragOptions {
  readonly onDrop: (subject: DragSubject, spot: DropSpot | null) => void;
  readonly clock?: Clock;
  readonly locate?: (x: number, y: number) => DropSpot | null;
}

export function useDrag({ onDrop, clock = systemClock, locate = spotAt }: DragOptions) {
  const [drag, setDrag] = useState<DragState | null>(null);
  const press = useRef<Press | null>(null);
  const latestDrop = useRef(onDrop);
  useEffect(() => {
    latestDrop.current = onDrop;
  });
  const detach = useRef<() => void>(() => {});
  useEffect(() => () => detach.current(), []);

  const start = useCallback(
    (subject: DragSubject, event: ReactPointerEvent) => {
      if (event.button !== 0 || (event.target as Element).closest('[data-no-drag]')) return;
      detach.current();
      press.current = { subject, x: event.clientX, y: event.clientY, at: clock.now(), dragging: false };
      const move = (e: PointerEvent) => {
        const current = press.current;
        if (!current) return;
        if (!current.dragging) {
          const far = Math.hypot(e.clientX - current.x, e.clientY - current.y) > DRAG_DISTANCE_PX;
          if (!far || clock.now() - current.at <= DRAG_DELAY_MS) return;
          current.dragging = true;
        }
        setDrag({ subject: current.subject, x: e.clientX, y: e.clientY, spot: locate(e.clientX, e.clientY) });
      };
      const up = (e: PointerEvent) => {
        const current = press.current;
        detach.current();
        press.current = null;
        setDrag(null);
        if (!current?.dragging) return;
        swallowReleaseClick(clock);
        latestDrop.current(current.subject, locate(e.clientX, e.clientY));
      };
      const cancel = () => {
        detach.current();
        press.current = null;
        setDrag(null);
      };
      window.addEventListener('pointermove', move);
      window.addEventListener('pointerup', up);
      window.addEventListener('pointercancel', cancel);
      detach.current = () => {
        window.removeEventListener('pointermove', move);
        window.removeEventListener('pointerup', up);
        window.removeEventListener('pointercancel', cancel);
        detach.current = () => {};
      };
    },
    [clock, locate],
  );

  return { drag, start };
}
