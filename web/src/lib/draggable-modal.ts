// Where a floating dialog sits: restored per tab from session storage, kept
// partly on screen, moved straight on the element while dragged so a drag
// never re-renders, and committed once on release.
import { useCallback, useEffect, useRef, useState, type MouseEvent as ReactMouseEvent, type RefObject } from 'react';
import { guardedStorage, type KeyValueStorage } from './page/page-storage';

export interface ModalPosition {
  readonly x: number;
  readonly y: number;
}

/** The width assumed before the element is there. */
export const FALLBACK_MODAL_WIDTH = 560;
/** How much of the dialog stays reachable at either side, and the bottom band kept free. */
const EDGE_KEEP = 80;
const BOTTOM_KEEP = 48;

const sessionStore: KeyValueStorage = guardedStorage(() => globalThis.sessionStorage);

export function clampModal(pos: ModalPosition, width: number, viewport: { w: number; h: number }): ModalPosition {
  const clamp = (v: number, lo: number, hi: number) => Math.min(Math.max(v, lo), hi);
  return {
    x: clamp(pos.x, EDGE_KEEP - width, Math.max(0, viewport.w - EDGE_KEEP)),
    y: clamp(pos.y, 0, Math.max(0, viewport.h - BOTTOM_KEEP)),
  };
}

const viewport = () => ({ w: window.innerWidth, h: window.innerHeight });

/** The stored position, clamped, or the dialog centred a tenth of the way down. */
export function initialModalPosition(stored: string | null, defaultWidth: number, view = viewport()): ModalPosition {
  if (stored !== null) {
    try {
      const parsed: unknown = JSON.parse(stored);
      if (typeof parsed === 'object' && parsed !== null) {
        const { x, y } = parsed as Record<string, unknown>;
        if (typeof x === 'number' && typeof y === 'number' && Number.isFinite(x) && Number.isFinite(y)) {
          return clampModal({ x, y }, FALLBACK_MODAL_WIDTH, view);
        }
      }
    } catch {
      // Unreadable: the default place.
    }
  }
  return { x: Math.round(view.w / 2 - defaultWidth / 2), y: Math.round(view.h * 0.1) };
}

const NOT_A_HANDLE = 'button, input, textarea, select';

export interface DraggableModal<E extends HTMLElement> {
  readonly ref: RefObject<E | null>;
  readonly position: ModalPosition;
  readonly onDragStart: (event: ReactMouseEvent) => void;
}

/**
 * `placeAt`, when given, places the dialog afresh at each opening: the stored
 * position is still written after every move but not read back.
 */
export function useDraggableModal<E extends HTMLElement = HTMLDivElement>(
  storageKey: string,
  defaultWidth = 600,
  storage: KeyValueStorage = sessionStore,
  placeAt?: (view: { w: number; h: number }) => ModalPosition,
): DraggableModal<E> {
  const ref = useRef<E | null>(null);
  const [position, setPosition] = useState(() =>
    placeAt ? placeAt(viewport()) : initialModalPosition(storage.get(storageKey), defaultWidth),
  );
  const current = useRef(position);

  useEffect(() => {
    current.current = position;
    storage.set(storageKey, JSON.stringify(position));
  }, [storage, storageKey, position]);

  const stopDrag = useRef<(() => void) | null>(null);
  useEffect(() => () => stopDrag.current?.(), []);

  const onDragStart = useCallback((event: ReactMouseEvent) => {
    if (event.button !== 0) return;
    if (event.target instanceof Element && event.target.closest(NOT_A_HANDLE)) return;
    event.preventDefault();
    const start = { mx: event.clientX, my: event.clientY, ...current.current };
    let last = current.current;
    const onMove = (move: MouseEvent) => {
      const width = ref.current?.offsetWidth || FALLBACK_MODAL_WIDTH;
      last = clampModal(
        { x: start.x + move.clientX - start.mx, y: start.y + move.clientY - start.my },
        width,
        viewport(),
      );
      if (ref.current) {
        ref.current.style.left = `${last.x}px`;
        ref.current.style.top = `${last.y}px`;
      }
    };
    const stop = () => {
      window.removeEventListener('mousemove', onMove);
      window.removeEventListener('mouseup', onUp);
      stopDrag.current = null;
    };
    const onUp = () => {
      stop();
      setPosition(last);
    };
    stopDrag.current?.();
    stopDrag.current = stop;
    window.addEventListener('mousemove', onMove);
    window.addEventListener('mouseup', onUp);
  }, []);

  return { ref, position, onDragStart };
}
