// The edges between nodes, in a layer shifted so that parts at negative
// coordinates stay inside it, with a hover strip that offers "×".
import { X } from 'lucide-react';
import { useEffect, useId, useRef, useState } from 'react';
import type { Clock, TimerHandle } from '../../../../lib/clock';
import { palette } from '../../../../lib/kit';
import { useMediaQuery, REDUCED_MOTION } from '../../../../lib/page/media-query';
import { gradientSpan, type BoardElements } from '../hooks/board-drawing';
import { EDGE_LAYER_SHIFT, edgeGeometry } from '../hooks/geometry';
import type { CanvasDoc, Point } from '../hooks/model';

const SHOW_AFTER_MS = 150;
const HIDE_AFTER_MS = 80;

export interface EdgeLayerProps {
  readonly doc: CanvasDoc;
  readonly elements: BoardElements;
  readonly clock: Clock;
  readonly onRemove: (edgeId: string) => void;
}

function Gradient({ id, d, top, bottom }: { id: string; d: string; top: number; bottom: number }) {
  const span = d === '' ? { y1: 0, y2: 1 } : gradientSpan(d);
  return (
    <linearGradient id={id} gradientUnits="userSpaceOnUse" x1="0" x2="0" y1={span.y1} y2={span.y2}>
      <stop offset="0" stopColor={palette.accent} stopOpacity={top} />
      <stop offset="1" stopColor={palette.accent} stopOpacity={bottom} />
    </linearGradient>
  );
}

export function EdgeLayer({ doc, elements, clock, onRemove }: EdgeLayerProps) {
  const uid = useId().replace(/:/g, '');
  const still = useMediaQuery(REDUCED_MOTION, false);
  const [hovered, setHovered] = useState<{ id: string; at: Point } | null>(null);
  const timer = useRef<TimerHandle | undefined>(undefined);
  const later = (ms: number, run: () => void) => {
    if (timer.current !== undefined) clock.clearTimeout(timer.current);
    timer.current = clock.setTimeout(() => {
      timer.current = undefined;
      run();
    }, ms);
  };
  const keep = () => {
    if (timer.current !== undefined) clock.clearTimeout(timer.current);
    timer.current = undefined;
  };
  useEffect(() => () => void (timer.current !== undefined && clock.clearTimeout(timer.current)), [clock]);

  const rects = new Map(doc.nodes.map((node) => [node.id, node]));
  const shown = hovered && doc.edges.some((edge) => edge.id === hovered.id) ? hovered : null;
  return (
    <>
      <svg
        className="pointer-events-none absolute overflow-visible"
        style={{ left: -EDGE_LAYER_SHIFT, top: -EDGE_LAYER_SHIFT, width: 1, height: 1 }}
        aria-hidden
      >
        {doc.edges.map((edge) => {
          const from = rects.get(edge.fromNode);
          const to = rects.get(edge.toNode);
          if (!from || !to) return null;
          const { d, middle } = edgeGeometry(from, to);
          const gradient = `${uid}-${edge.id}`;
          return (
            <g
              key={edge.id}
              data-edge-id={edge.id}
              ref={(element) => {
                if (element) elements.edges.set(edge.id, element);
                else elements.edges.delete(edge.id);
              }}
            >
              <Gradient id={gradient} d={d} top={0.35} bottom={0.15} />
              <path d={d} fill="none" stroke={`url(#${gradient})`} strokeWidth={2} strokeDasharray="6 4">
                {!still && (
                  <animate attributeName="stroke-dashoffset" from="0" to="-10" dur="0.8s" repeatCount="indefinite" />
                )}
              </path>
              <path
                d={d}
                data-edge-strip
                fill="none"
                stroke="transparent"
                strokeWidth={14}
                style={{ pointerEvents: 'stroke' }}
                onMouseEnter={() => later(SHOW_AFTER_MS, () => setHovered({ id: edge.id, at: middle }))}
                onMouseLeave={() => later(HIDE_AFTER_MS, () => setHovered(null))}
              />
            </g>
          );
        })}
        <g ref={(element) => elements.attachPreview(element)}>
          <Gradient id={`${uid}-preview`} d="" top={0.5} bottom={0.3} />
          <path d="" fill="none" stroke={`url(#${uid}-preview)`} strokeWidth={2} strokeDasharray="4 3" />
        </g>
      </svg>
      {shown && (
        <button
          type="button"
          title="Remove edge"
          aria-label="Remove edge"
          data-menu
          className="absolute flex h-6 w-6 -translate-x-1/2 -translate-y-1/2 cursor-pointer items-center justify-center rounded-full"
          style={{
            left: shown.at.x,
            top: shown.at.y,
            background: 'rgba(18,18,22,0.95)',
            border: `1px solid ${palette.accent}`,
            color: palette.accent,
          }}
          onMouseEnter={keep}
          onMouseLeave={() => later(HIDE_AFTER_MS, () => setHovered(null))}
          onClick={() => {
            setHovered(null);
            onRemove(shown.id);
          }}
        >
          <X size={13} aria-hidden />
        </button>
      )}
    </>
  );
}
