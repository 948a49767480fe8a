// The globe's input: drag to orbit (or pan: the toolbar's pan mode, Shift or
// another button), wheel to zoom, keys while focused, and a click that picks
// the node under it or clears the selection. It spans the window between the
// top bar and the toolbar, under the world's switcher.
import { useEffect, useRef, type KeyboardEvent, type PointerEvent } from 'react';
import { isDrag, wheelPixels } from '../../../lib/memory/globe/orbit';
import { chooseNode } from '../hooks/choose-node';
import { useGlobeControl, type GlobeRequest } from '../hooks/globe-control';
import type { GlobeView } from '../hooks/globe-view';

export const AREA_TOP = 52;
export const AREA_BOTTOM = 122;
/** Arrow keys turn the globe as a drag of this many pixels. */
const KEY_DRAG = 40;
export const KEY_ZOOM_STEP = 1.15;

const KEYS: Readonly<Record<string, GlobeRequest>> = {
  ArrowLeft: { kind: 'orbit', dx: -KEY_DRAG, dy: 0 },
  ArrowRight: { kind: 'orbit', dx: KEY_DRAG, dy: 0 },
  ArrowUp: { kind: 'orbit', dx: 0, dy: -KEY_DRAG },
  ArrowDown: { kind: 'orbit', dx: 0, dy: KEY_DRAG },
  '+': { kind: 'zoom', factor: KEY_ZOOM_STEP },
  '=': { kind: 'zoom', factor: KEY_ZOOM_STEP },
  '-': { kind: 'zoom', factor: 1 / KEY_ZOOM_STEP },
  r: { kind: 'reset' },
  R: { kind: 'reset' },
};

interface Drag {
  readonly pointer: number;
  readonly button: number;
  readonly pan: boolean;
  readonly startX: number;
  readonly startY: number;
  lastX: number;
  lastY: number;
  moved: boolean;
}

const request = (r: GlobeRequest) => useGlobeControl.getState().request(r);

export function GlobeInteraction({ view }: { readonly view: GlobeView }) {
  const area = useRef<HTMLDivElement>(null);
  const drag = useRef<Drag | null>(null);

  // The page itself never scrolls under the globe, so the wheel is taken whole.
  useEffect(() => {
    const element = area.current;
    if (!element) return undefined;
    const onWheel = (event: WheelEvent) => {
      event.preventDefault();
      const height = view.frame?.canvasHeight ?? element.clientHeight;
      request({ kind: 'wheel', pixels: wheelPixels(event.deltaY, event.deltaMode, height) });
    };
    element.addEventListener('wheel', onWheel, { passive: false });
    return () => element.removeEventListener('wheel', onWheel);
  }, [view]);

  // Leaving the brain ends a drag and the hover.
  useEffect(() => () => useGlobeControl.getState().hover(null), []);

  const onPointerDown = (event: PointerEvent<HTMLDivElement>) => {
    event.currentTarget.focus({ preventScroll: true });
    request({ kind: 'touch' });
    event.currentTarget.setPointerCapture?.(event.pointerId);
    const pan = useGlobeControl.getState().mode === 'pan' || event.shiftKey || event.button !== 0;
    const { clientX: x, clientY: y } = event;
    drag.current = {
      pointer: event.pointerId,
      button: event.button,
      pan,
      startX: x,
      startY: y,
      lastX: x,
      lastY: y,
      moved: false,
    };
  };

  const onPointerMove = (event: PointerEvent<HTMLDivElement>) => {
    const { clientX: x, clientY: y } = event;
    const current = drag.current;
    if (current === null || current.pointer !== event.pointerId) {
      useGlobeControl.getState().hover(view.nodeAt(x, y)?.id ?? null);
      view.pointerAt(x, y);
      return;
    }
    if (!current.moved && !isDrag(x - current.startX, y - current.startY)) return;
    current.moved = true;
    request({ kind: current.pan ? 'pan' : 'orbit', dx: x - current.lastX, dy: y - current.lastY });
    current.lastX = x;
    current.lastY = y;
  };

  const onPointerUp = (event: PointerEvent<HTMLDivElement>) => {
    const current = drag.current;
    if (current === null || current.pointer !== event.pointerId) return;
    drag.current = null;
    if (event.currentTarget.hasPointerCapture?.(event.pointerId)) {
      event.currentTarget.releasePointerCapture(event.pointerId);
    }
    if (current.button === 0 && !current.moved) chooseNode(view.nodeAt(event.clientX, event.clientY));
  };

  const onKeyDown = (event: KeyboardEvent<HTMLDivElement>) => {
    if (event.target !== event.currentTarget) return;
    request({ kind: 'touch' });
    const asked = KEYS[event.key];
    if (!asked) return;
    event.preventDefault();
    request(asked);
  };

  return (
    <div
      ref={area}
      role="group"
      aria-label="Her brain — drag to orbit, shift drag to pan, scroll to zoom"
      tabIndex={0}
      data-globe-area
      className="pointer-events-auto fixed inset-x-0 touch-none outline-none select-none focus-visible:outline-2 focus-visible:-outline-offset-4 focus-visible:outline-[#a99bff]"
      style={{ top: AREA_TOP, bottom: AREA_BOTTOM, cursor: 'grab' }}
      onPointerDown={onPointerDown}
      onPointerMove={onPointerMove}
      onPointerUp={onPointerUp}
      onPointerCancel={() => void (drag.current = null)}
      onPointerLeave={() => useGlobeControl.getState().hover(null)}
      onContextMenu={(event) => event.preventDefault()}
      onKeyDown={onKeyDown}
    />
  );
}
