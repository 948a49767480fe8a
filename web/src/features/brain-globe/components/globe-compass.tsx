// The compass over the globe: each category present named at the first ring
// where its wedge faces now, pushed out from the globe's centre, brighter
// towards the camera; the front-most one white.
import { useEffect, useRef, useSyncExternalStore } from 'react';
import { fonts } from '../../../lib/kit';
import { memoryCategories } from '../../../lib/memory/model';
import type { CompassPoint, GlobeFrame, GlobeView } from '../hooks/globe-view';

/** Where a mark of that half-width stands, and its opacity. */
export function compassPlace(point: CompassPoint, anchor: { x: number; y: number }, halfWidth: number) {
  const dx = point.x - anchor.x;
  const dy = point.y - anchor.y;
  const length = Math.hypot(dx, dy);
  const [ux, uy] = length > 0 ? [dx / length, dy / length] : [0, 0];
  const push = 24 + Math.abs(ux) * halfWidth + Math.abs(uy) * 7;
  return {
    x: point.x + ux * push,
    y: point.y + uy * push,
    opacity: 0.45 + (0.55 * (Math.cos(point.azimuth) + 1)) / 2,
  };
}

export function GlobeCompass({ view }: { readonly view: GlobeView }) {
  const model = useSyncExternalStore(view.subscribeModel, view.getModel);
  const marks = useRef(new Map<number, HTMLSpanElement>());

  useEffect(() => {
    const place = (frame: GlobeFrame) => {
      const front = frame.compass
        .filter((p) => p.inFront)
        .reduce<CompassPoint | null>(
          (best, p) => (best && Math.cos(best.azimuth) >= Math.cos(p.azimuth) ? best : p),
          null,
        );
      for (const point of frame.compass) {
        const mark = marks.current.get(point.category);
        if (!mark) continue;
        const at = compassPlace(point, frame.anchor, mark.offsetWidth / 2);
        mark.style.transform = `translate(${at.x}px, ${at.y}px) translate(-50%, -50%)`;
        mark.style.opacity = String(at.opacity);
        mark.style.visibility = 'visible';
        mark.style.color = point === front ? '#ffffff' : (memoryCategories[point.category]?.color ?? '#ffffff');
      }
    };
    if (view.frame) place(view.frame);
    return view.onFrame(place);
  }, [view, model]);

  if (!model) return null;
  return (
    <div aria-hidden data-globe-compass className="pointer-events-none fixed inset-0 overflow-hidden">
      {memoryCategories.map((category, c) =>
        (model.data.categoryCounts[c] ?? 0) === 0 ? null : (
          <span
            key={category.id}
            ref={(element) => {
              if (element) marks.current.set(c, element);
              else marks.current.delete(c);
            }}
            className="absolute top-0 left-0 tracking-[0.12em] whitespace-nowrap uppercase"
            style={{ fontFamily: fonts.mono, fontSize: 10, visibility: 'hidden', color: category.color }}
          >
            {category.label}
          </span>
        ),
      )}
    </div>
  );
}
