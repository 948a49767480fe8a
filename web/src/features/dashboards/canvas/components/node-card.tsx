// One node on the board: its card with a header, its body by type, the eight
// resize handles and the four connection dots.
import { GripVertical, Image as ImageIcon, Trash2, Video } from 'lucide-react';
import { useMediaAddress } from '../api/canvas';
import type { MouseEvent as ReactMouseEvent, ReactNode } from 'react';
import { palette, withAlpha } from '../../../../lib/kit';
import { cardBox } from '../hooks/board-drawing';
import { DOT_POINTS, HANDLES, nearestDot, type Handle } from '../hooks/geometry';
import { CARD_MARGIN, kindOf, type CanvasNode, type Side } from '../hooks/model';
import type { FileActions } from '../hooks/node-files';
import { FileList, useFileDropTarget, type FileDropTarget } from './file-list';

export interface NodeCardProps {
  readonly node: CanvasNode;
  readonly selected: boolean;
  /** The side an edge is being drawn out of this node by; its dot stays shown. */
  readonly connectingSide: Side | null;
  readonly register: (id: string, element: HTMLElement | null) => void;
  readonly onDelete: (id: string) => void;
  readonly onType: (id: string, content: string) => void;
  readonly onTypingDone: () => void;
  readonly files: FileActions;
}

const SIDES = Object.keys(DOT_POINTS) as Side[];

const HANDLE_PLACES: Readonly<Record<Handle, string>> = {
  n: 'left-2 right-2 -top-1 h-2 cursor-ns-resize',
  s: 'left-2 right-2 -bottom-1 h-2 cursor-ns-resize',
  e: 'top-2 bottom-2 -right-1 w-2 cursor-ew-resize',
  w: 'top-2 bottom-2 -left-1 w-2 cursor-ew-resize',
  ne: '-top-1 -right-1 h-3 w-3 cursor-nesw-resize',
  sw: '-bottom-1 -left-1 h-3 w-3 cursor-nesw-resize',
  nw: '-top-1 -left-1 h-3 w-3 cursor-nwse-resize',
  se: '-bottom-1 -right-1 h-3 w-3 cursor-nwse-resize',
};

/** Only the dot nearest to the pointer shows; set straight on the elements, so hovering renders nothing. */
function showNearestDot(event: ReactMouseEvent<HTMLElement>) {
  const card = event.currentTarget.firstElementChild?.getBoundingClientRect();
  if (!card || card.width === 0 || card.height === 0) return;
  const relative = { x: (event.clientX - card.left) / card.width, y: (event.clientY - card.top) / card.height };
  markDot(event.currentTarget, nearestDot(relative));
}

function markDot(element: HTMLElement, side: Side | null) {
  element.querySelectorAll<HTMLElement>('[data-dot-side]').forEach((dot) => {
    dot.dataset.near = String(dot.dataset.dotSide === side);
  });
}

export function NodeCard({
  node,
  selected,
  connectingSide,
  register,
  onDelete,
  onType,
  onTypingDone,
  files,
}: NodeCardProps) {
  const label = kindOf(node.type).label;
  const dropTarget = useFileDropTarget(node, files);
  return (
    <div
      ref={(element) => register(node.id, element)}
      data-node-id={node.id}
      data-node-type={node.type}
      data-selected={selected}
      aria-label={`${label} node`}
      role="group"
      className="group/node absolute"
      style={cardBox(node)}
      onMouseMove={showNearestDot}
      onMouseLeave={(event) => markDot(event.currentTarget, null)}
    >
      <div
        {...dropTarget.handlers}
        className="absolute flex flex-col overflow-visible rounded-xl"
        style={{
          inset: CARD_MARGIN,
          background: 'rgba(18,18,22,0.92)',
          border: `1px solid ${selected ? palette.accent : palette.border2}`,
          boxShadow: selected ? `0 0 0 2px ${withAlpha(palette.accent, 0.35)}` : '0 8px 24px rgba(0,0,0,0.35)',
        }}
      >
        <header
          className="flex h-8 shrink-0 cursor-grab items-center gap-1.5 px-2 text-[11px] uppercase tracking-wider"
          style={{ color: palette.muted, borderBottom: `1px solid ${palette.border}` }}
        >
          <GripVertical size={14} aria-hidden />
          <span className="flex-1">{label}</span>
          <button
            type="button"
            title="Delete node"
            aria-label="Delete node"
            className="cursor-pointer rounded p-1 hover:bg-white/10"
            onClick={() => onDelete(node.id)}
          >
            <Trash2 size={13} aria-hidden />
          </button>
        </header>
        <div className="min-h-0 flex-1 overflow-hidden">
          <NodeBody node={node} onType={onType} onTypingDone={onTypingDone} files={files} dropTarget={dropTarget} />
        </div>
        {HANDLES.map((handle) => (
          <div key={handle} data-handle={handle} className={`absolute ${HANDLE_PLACES[handle]}`} />
        ))}
      </div>
      {SIDES.map((side) => (
        <span
          key={side}
          data-dot-side={side}
          data-near="false"
          title="Drag to connect"
          className="absolute h-3.5 w-3.5 -translate-x-1/2 -translate-y-1/2 cursor-crosshair rounded-full opacity-0 transition-opacity data-[near=true]:opacity-100"
          style={{
            left: `calc(${CARD_MARGIN}px + (100% - ${2 * CARD_MARGIN}px) * ${DOT_POINTS[side].x})`,
            top: `calc(${CARD_MARGIN}px + (100% - ${2 * CARD_MARGIN}px) * ${DOT_POINTS[side].y})`,
            background: palette.accent,
            border: '2px solid rgba(10,10,12,0.9)',
            ...(connectingSide === side ? { opacity: 1 } : {}),
          }}
        />
      ))}
    </div>
  );
}

function NodeBody({
  node,
  onType,
  onTypingDone,
  files,
  dropTarget,
}: Pick<NodeCardProps, 'node' | 'onType' | 'onTypingDone' | 'files'> & { readonly dropTarget: FileDropTarget }) {
  if (node.type === 'text') {
    return (
      <textarea
        aria-label="Note"
        placeholder="Type your notes here..."
        value={node.content}
        onChange={(event) => onType(node.id, event.target.value)}
        onBlur={onTypingDone}
        // Keys typed here are the note's, never the board's shortcuts.
        onKeyDown={(event) => {
          event.stopPropagation();
          if (event.key === 'Escape') event.currentTarget.blur();
        }}
        className="h-full w-full resize-none bg-transparent p-3 text-[13px] leading-relaxed outline-none"
        style={{ color: palette.body }}
      />
    );
  }
  if (node.type === 'media') return <MediaBody node={node} />;
  return <FileList node={node} actions={files} target={dropTarget} />;
}

function MediaBody({ node }: { readonly node: CanvasNode }) {
  // A node saved with its upload id asks for a fresh address when it is shown.
  const fetched = useMediaAddress(node.file_ref, !node.url);
  const url = node.url || fetched.data || undefined;
  if (url && node.mediaMode === 'video') {
    return <video src={url} controls className="h-full w-full bg-black object-contain" />;
  }
  if (url) {
    return <img src={url} alt={node.title ?? ''} draggable={false} className="h-full w-full object-contain" />;
  }
  const Icon = node.mediaMode === 'video' ? Video : ImageIcon;
  return (
    <Placeholder>
      <Icon size={28} aria-hidden />
      <span className="text-[12px]">{node.title || (node.mediaMode === 'video' ? 'Video' : 'Image')}</span>
    </Placeholder>
  );
}

function Placeholder({ children }: { readonly children: ReactNode }) {
  return (
    <div className="flex h-full flex-col items-center justify-center gap-2" style={{ color: palette.muted }}>
      {children}
    </div>
  );
}
