// One member's card: name, status badge, the live step while it works, and
// how many members it leads.
import { Archive } from 'lucide-react';
import type { MouseEvent as ReactMouseEvent } from 'react';
import { palette, surfaces } from '../../../lib/kit';
import type { Badge } from '../hooks/badge';
import { childCountText } from '../hooks/badge';
import { cardBox, type PlacedNode } from '../hooks/layout';

export const CARD_HEIGHT = 64;

export interface NodeCardProps {
  readonly placed: PlacedNode;
  readonly badge: Badge;
  readonly selected: boolean;
  readonly dragging: boolean;
  readonly onPress: (event: ReactMouseEvent, placed: PlacedNode) => void;
  readonly onArchive?: () => void;
  readonly onHover?: (inside: boolean) => void;
}

export function NodeCard({ placed, badge, selected, dragging, onPress, onArchive, onHover }: NodeCardProps) {
  const { node, at, depth } = placed;
  const box = cardBox(at, depth);
  return (
    <div
      role="group"
      aria-label={node.name}
      data-card={node.id}
      data-selected={selected || undefined}
      className="absolute flex select-none flex-col justify-between rounded-xl px-3 py-2"
      style={{
        left: box.left,
        top: box.top,
        width: box.width,
        height: CARD_HEIGHT,
        background: surfaces.card.background,
        border: `1px solid ${selected ? node.color : palette.border2}`,
        boxShadow: selected ? `0 0 14px ${node.color}55` : undefined,
        cursor: dragging ? 'grabbing' : 'pointer',
      }}
      onMouseDown={(event) => onPress(event, placed)}
      onMouseEnter={() => onHover?.(true)}
      onMouseLeave={() => onHover?.(false)}
    >
      <div className="flex items-center gap-2">
        <span className="inline-block size-2.5 shrink-0 rounded-full" style={{ background: node.color }} />
        <span className="truncate text-sm font-semibold" style={{ color: palette.heading }}>
          {node.name}
        </span>
        <span
          className="ml-auto shrink-0 rounded-full px-2 py-0.5 text-[11px] font-medium"
          style={{ color: badge.color, border: `1px solid ${badge.color}` }}
          data-badge={badge.label}
        >
          {badge.label}
        </span>
        {onArchive && (
          <button
            type="button"
            aria-label={`Archive ${node.name}`}
            className="shrink-0 cursor-pointer rounded p-0.5 opacity-60 hover:opacity-100"
            style={{ color: palette.secondary }}
            onMouseDown={(event) => event.stopPropagation()}
            onClick={onArchive}
          >
            <Archive size={13} aria-hidden="true" />
          </button>
        )}
      </div>
      <div className="truncate text-xs" style={{ color: badge.text ? badge.color : palette.muted }}>
        {badge.text ?? (node.role === 'bot' ? 'Bot' : childCountText(node))}
      </div>
    </div>
  );
}
