// The labels over the globe: one button per labelled node, placed above its
// node every frame, with which ones show decided every 180 ms so they do not
// crowd each other (unless all labels are on). Written straight to the
// elements: a frame re-renders nothing.
import { useEffect, useRef, useSyncExternalStore } from 'react';
import { fonts } from '../../../lib/kit';
import { LIVE_COLOR } from '../../../lib/memory/globe/look';
import { LABEL_HEIGHT, LABEL_WIDTH_GUESS, labelArea, packLabels } from '../../../lib/memory/globe/orbit';
import { LABEL_HUB, LABEL_SELECTED } from '../../../lib/memory/globe/style';
import { useBrainFocusStore } from '../../../stores/brain-focus-store';
import { chooseNode } from '../hooks/choose-node';
import { useGlobeControl } from '../hooks/globe-control';
import type { GlobeFrame, GlobeModel, GlobeView } from '../hooks/globe-view';

export const LABEL_PACK_MS = 180;
const LIVE_PULSE_MS = 2_800;

/** Where a label's box stands for a node seen at (x, y) with that on-screen radius: centred, above it. */
export const labelBox = (x: number, y: number, radius: number, width: number) => ({
  left: x - width / 2,
  bottom: y - Math.round(radius + 12),
});

export function GlobeLabels({ view }: { readonly view: GlobeView }) {
  const model = useSyncExternalStore(view.subscribeModel, view.getModel);
  const showAll = useBrainFocusStore((s) => s.showAllLabels);
  const buttons = useRef(new Map<number, HTMLButtonElement>());
  const widths = useRef(new Map<string, number>());
  const packed = useRef<{ labels: readonly number[] | null; at: number; shown: boolean[] }>({
    labels: null,
    at: -Infinity,
    shown: [],
  });

  useEffect(() => {
    if (!model) return undefined;
    const place = (frame: GlobeFrame) => placeLabels(frame, model, showAll, buttons.current, widths.current, packed);
    if (view.frame) place(view.frame);
    return view.onFrame(place);
  }, [view, model, showAll]);

  if (!model) return null;
  const { data, style } = model;
  return (
    <div data-globe-labels className="pointer-events-none fixed inset-0 overflow-hidden">
      {style.labels.map((i) => {
        const node = data.nodes[i];
        if (!node) return null;
        const kind = style.label[i];
        return (
          <button
            key={node.id}
            type="button"
            ref={(element) => {
              if (element) buttons.current.set(i, element);
              else buttons.current.delete(i);
            }}
            aria-label={`Open ${node.label}`}
            data-label-kind={kind === LABEL_SELECTED ? 'selected' : kind === LABEL_HUB ? 'hub' : 'plain'}
            className="pointer-events-auto absolute top-0 left-0 flex items-center gap-1.5 rounded-full px-2.5 whitespace-nowrap hover:border-[#a99bff] focus-visible:outline-2 focus-visible:outline-[#a99bff]"
            style={{
              height: LABEL_HEIGHT,
              visibility: 'hidden',
              fontFamily: fonts.sans,
              fontSize: 11,
              fontWeight: kind === LABEL_HUB || kind === LABEL_SELECTED ? 600 : 500,
              color: kind === LABEL_SELECTED ? '#ffffff' : 'rgba(255,255,255,0.86)',
              background: kind === LABEL_SELECTED ? 'rgba(40,30,80,0.85)' : 'rgba(8,7,18,0.62)',
              border: `1px solid ${kind === LABEL_SELECTED ? '#a99bff' : 'rgba(255,255,255,0.1)'}`,
            }}
            onPointerEnter={() => useGlobeControl.getState().hover(node.id)}
            onPointerMove={(event) => view.pointerAt(event.clientX, event.clientY)}
            onPointerLeave={() => useGlobeControl.getState().hover(null)}
            onClick={() => chooseNode(node)}
          >
            {data.live[i] === 1 && (
              <span
                data-live-dot
                aria-hidden
                className="inline-block h-1.5 w-1.5 rounded-full"
                style={{ background: LIVE_COLOR }}
              />
            )}
            {node.label}
          </button>
        );
      })}
    </div>
  );
}

function placeLabels(
  frame: GlobeFrame,
  { data, style }: GlobeModel,
  showAll: boolean,
  buttons: ReadonlyMap<number, HTMLButtonElement>,
  widths: Map<string, number>,
  packed: { current: { labels: readonly number[] | null; at: number; shown: boolean[] } },
) {
  if (frame.nodes.length !== data.n) return;
  const widthOf = (i: number) => {
    const id = data.nodes[i]?.id ?? '';
    const known = widths.get(id);
    if (known !== undefined) return known;
    const measured = buttons.get(i)?.offsetWidth ?? 0;
    if (measured > 0) widths.set(id, measured);
    return measured > 0 ? measured : LABEL_WIDTH_GUESS;
  };
  const state = packed.current;
  if (state.labels !== style.labels || frame.now - state.at >= LABEL_PACK_MS) {
    const boxes = style.labels.map((i) => {
      const node = frame.nodes[i];
      if (!node) return { x: 0, y: 0, width: 0, inFront: false };
      const width = widthOf(i);
      return { x: node.x, y: labelBox(node.x, node.y, node.radius, width).bottom, width, inFront: node.depth > 0 };
    });
    packed.current = {
      labels: style.labels,
      at: frame.now,
      shown: packLabels(boxes, labelArea(window.innerWidth, window.innerHeight), showAll),
    };
  }
  const pulse = frame.moving ? 0.55 + 0.45 * Math.cos((2 * Math.PI * frame.now) / LIVE_PULSE_MS) : 1;
  style.labels.forEach((i, k) => {
    const button = buttons.get(i);
    const node = frame.nodes[i];
    if (!button || !node) return;
    const box = labelBox(node.x, node.y, node.radius, widthOf(i));
    button.style.transform = `translate(${box.left}px, ${box.bottom - LABEL_HEIGHT}px)`;
    const opacity = style.labelOpacity[i] ?? 0;
    // A label faded out entirely cannot be clicked either.
    button.style.visibility = packed.current.shown[k] && opacity > 0 ? 'visible' : 'hidden';
    button.style.opacity = String(opacity);
    const dot = button.querySelector<HTMLElement>('[data-live-dot]');
    if (dot) dot.style.opacity = String(pulse);
  });
}
