// The card that follows the pointer over a node that is not the selected one:
// its label, its category and type, and how long ago it was kept.
import { useEffect, useMemo, useState, useSyncExternalStore } from 'react';
import { systemClock, type Clock } from '../../../lib/clock';
import { fonts } from '../../../lib/kit';
import { useBrainFocusStore } from '../../../stores/brain-focus-store';
import { useGlobeControl } from '../hooks/globe-control';
import type { GlobeView } from '../hooks/globe-view';
import { hoverLine } from './node-words';

const OFFSET = 14;

export function HoverCard({ view, clock = systemClock }: { readonly view: GlobeView; readonly clock?: Clock }) {
  const model = useSyncExternalStore(view.subscribeModel, view.getModel);
  const hovered = useGlobeControl((s) => s.hovered);
  const selected = useBrainFocusStore((s) => s.selected?.id ?? null);
  const [{ x, y }, setPointer] = useState({ x: 0, y: 0 });
  const node = useMemo(() => {
    const i = hovered === null ? undefined : model?.data.indexById.get(hovered);
    return i === undefined ? null : (model?.data.nodes[i] ?? null);
  }, [hovered, model]);

  useEffect(() => view.onPointer((px, py) => setPointer({ x: px, y: py })), [view]);

  if (!node || node.id === selected) return null;
  return (
    <div
      role="tooltip"
      className="pointer-events-none fixed top-0 left-0 z-10 max-w-[280px] rounded-lg px-3 py-2 text-xs"
      style={{
        transform: `translate(${x + OFFSET}px, ${y + OFFSET}px)`,
        background: 'rgba(8,7,18,.9)',
        border: '1px solid rgba(255,255,255,0.1)',
        color: 'rgba(255,255,255,0.86)',
        fontFamily: fonts.sans,
      }}
    >
      <p className="font-semibold text-white">{node.label}</p>
      <p className="mt-0.5 opacity-70">{hoverLine(node, clock.now())}</p>
    </div>
  );
}
