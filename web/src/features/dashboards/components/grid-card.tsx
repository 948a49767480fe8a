// One card on the grid: its frame, sprung to its place, with the grip, the
// title, the remove button, the eight resize handles and the widget inside.
import { GripVertical, X } from 'lucide-react';
import type { MouseEvent as ReactMouseEvent } from 'react';
import { getWidgetDefinition } from '../../../components/widgets/registry';
import { palette, springForDuration, useSpringValues, type Spring } from '../../../lib/kit';
import type { DashboardCard } from '../hooks/cards';
import { RESIZE_HANDLES, type Rect, type ResizeHandle } from '../hooks/grid-layout';

const GLIDE: Spring = { stiffness: 500, damping: 35, mass: 0.8 };
const FOLLOW: Spring = springForDuration(0.12);

const HANDLE_PLACES: Record<ResizeHandle, string> = {
  n: 'top-0 left-3 right-3 h-1.5 cursor-ns-resize',
  s: 'bottom-0 left-3 right-3 h-1.5 cursor-ns-resize',
  e: 'right-0 top-3 bottom-3 w-1.5 cursor-ew-resize',
  w: 'left-0 top-3 bottom-3 w-1.5 cursor-ew-resize',
  ne: 'top-0 right-0 h-3 w-3 cursor-nesw-resize',
  nw: 'top-0 left-0 h-3 w-3 cursor-nwse-resize',
  se: 'bottom-0 right-0 h-3 w-3 cursor-nwse-resize',
  sw: 'bottom-0 left-0 h-3 w-3 cursor-nesw-resize',
};

export interface GridCardProps {
  readonly card: DashboardCard;
  readonly rect: Rect;
  readonly resizing: boolean;
  readonly dragging: boolean;
  readonly reducedMotion: boolean;
  readonly onGrip: (event: ReactMouseEvent) => void;
  readonly onResizeStart: (handle: ResizeHandle, event: ReactMouseEvent) => void;
  readonly onRemove: () => void;
  readonly onConfigChange: (config: Record<string, unknown>) => void;
}

export function GridCard({
  card,
  rect,
  resizing,
  dragging,
  reducedMotion,
  onGrip,
  onResizeStart,
  onRemove,
  onConfigChange,
}: GridCardProps) {
  const box = useSpringValues(rect, resizing ? FOLLOW : GLIDE, { reduced: reducedMotion });
  const definition = getWidgetDefinition(card.type);
  const title = card.title || definition?.label || '';
  return (
    <article
      data-card={card.id}
      data-cell={[card.x, card.y, card.w, card.h].join(',')}
      aria-label={title}
      className="group absolute flex flex-col overflow-clip rounded-xl"
      style={{
        left: box.x,
        top: box.y,
        width: box.width,
        height: box.height,
        zIndex: dragging || resizing ? 2 : 1,
        background: 'rgba(12,12,15,0.72)',
        border: `1px solid ${dragging ? palette.accent : palette.border2}`,
        boxShadow: dragging ? '0 12px 32px rgba(0,0,0,0.5)' : undefined,
      }}
    >
      <header
        className="flex shrink-0 items-center gap-1.5 px-2 py-1.5"
        style={{ borderBottom: `1px solid ${palette.border}` }}
      >
        <span
          role="button"
          aria-label="Move card"
          tabIndex={-1}
          data-grip
          onMouseDown={onGrip}
          className="flex cursor-grab items-center active:cursor-grabbing"
          style={{ color: palette.muted }}
        >
          <GripVertical size={14} aria-hidden />
        </span>
        <h2 className="min-w-0 flex-1 truncate text-[12px] font-medium" style={{ color: palette.heading }}>
          {title}
        </h2>
        <button
          type="button"
          title="Remove card"
          onClick={onRemove}
          className="flex h-5 w-5 cursor-pointer items-center justify-center rounded opacity-60 group-hover:opacity-100 hover:bg-white/10"
          style={{ color: palette.secondary }}
        >
          <X size={12} aria-hidden />
        </button>
      </header>
      <div className="min-h-0 flex-1 overflow-auto">
        {definition ? (
          <definition.View config={card.config} size="standard" onConfigChange={onConfigChange} />
        ) : (
          <p className="p-4 text-[12px]" style={{ color: palette.muted }}>
            Unknown widget type
          </p>
        )}
      </div>
      {RESIZE_HANDLES.map((handle) => (
        <span
          key={handle}
          data-handle={handle}
          aria-hidden
          onMouseDown={(event) => onResizeStart(handle, event)}
          className={`absolute ${HANDLE_PLACES[handle]}`}
        />
      ))}
    </article>
  );
}
