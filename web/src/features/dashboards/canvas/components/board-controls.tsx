// The board's controls: zoom, the round "+" with its menu, the menu of new
// nodes after an edge drop, and the hint while an edge is drawn.
import { Minus, Plus } from 'lucide-react';
import type { CSSProperties } from 'react';
import { palette } from '../../../../lib/kit';
import { NODE_KINDS, type NodeType, type Point } from '../hooks/model';

const glass: CSSProperties = {
  background: 'rgba(18,18,22,0.92)',
  border: `1px solid ${palette.border2}`,
  color: palette.body,
  backdropFilter: 'blur(12px)',
};

export function KindMenu({
  label,
  at,
  onPick,
}: {
  readonly label: string;
  readonly at?: Point;
  readonly onPick: (type: NodeType) => void;
}) {
  return (
    <div
      role="menu"
      aria-label={label}
      data-menu
      className="absolute z-20 flex min-w-[140px] flex-col rounded-lg p-1 shadow-xl"
      style={{ ...glass, ...(at ? { left: at.x, top: at.y } : { right: 16, bottom: 72 }) }}
      onMouseDown={(event) => event.stopPropagation()}
    >
      {NODE_KINDS.map((kind) => (
        <button
          key={kind.type}
          type="button"
          role="menuitem"
          className="cursor-pointer rounded px-3 py-1.5 text-left text-[13px] hover:bg-white/10"
          onClick={() => onPick(kind.type)}
        >
          {kind.label}
        </button>
      ))}
    </div>
  );
}

export function ZoomControls({
  zoom,
  onZoom,
  onAdd,
  addOpen,
}: {
  readonly zoom: number;
  readonly onZoom: (factor: number) => void;
  readonly onAdd: () => void;
  readonly addOpen: boolean;
}) {
  return (
    <div className="absolute right-4 bottom-4 z-20 flex items-center gap-2" data-menu>
      <div className="flex items-center gap-1 rounded-full px-1 py-1" style={glass}>
        <button
          type="button"
          title="Zoom out"
          aria-label="Zoom out"
          className="cursor-pointer rounded-full p-1.5 hover:bg-white/10"
          onClick={() => onZoom(0.85)}
        >
          <Minus size={14} aria-hidden />
        </button>
        <span data-zoom-label className="w-11 text-center text-[12px] tabular-nums">
          {Math.round(zoom * 100)}%
        </span>
        <button
          type="button"
          title="Zoom in"
          aria-label="Zoom in"
          className="cursor-pointer rounded-full p-1.5 hover:bg-white/10"
          onClick={() => onZoom(1.15)}
        >
          <Plus size={14} aria-hidden />
        </button>
      </div>
      <button
        type="button"
        title="Add node"
        aria-label="Add node"
        aria-expanded={addOpen}
        className="flex h-11 w-11 cursor-pointer items-center justify-center rounded-full text-[22px] shadow-lg"
        style={{ background: palette.gradient, color: '#fff' }}
        onClick={onAdd}
      >
        +
      </button>
    </div>
  );
}

export function ConnectHint({ onCancel }: { readonly onCancel: () => void }) {
  return (
    <div
      className="absolute top-4 left-1/2 z-20 flex -translate-x-1/2 items-center gap-2 rounded-full px-4 py-1.5 text-[12px]"
      style={glass}
      data-menu
    >
      <span>Drag to a dot on another node ·</span>
      <button type="button" className="cursor-pointer font-medium" style={{ color: palette.accent }} onClick={onCancel}>
        Cancel
      </button>
    </div>
  );
}
