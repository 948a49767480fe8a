// One 26 px row: icon, name, trail, count, "More" and a chevron; or the
// rename field, or the delete confirmation.
import { ChevronRight, MoreHorizontal } from 'lucide-react';
import { useRef, useState, type PointerEvent, type Ref } from 'react';
import { palette } from '../../lib/kit';
import { RowIcon, rowTooltip } from './row-look';
import { middleEllipsis, ROW_HEIGHT, type TreeNode } from './tree';
import { DROP_ATTRIBUTE } from './use-row-drag';

export interface RowModel {
  readonly node: TreeNode;
  /** The folders it lies in below the current level, when filtering. */
  readonly trail: readonly string[];
}

export interface ExplorerRowProps {
  readonly row: RowModel;
  readonly rowRef: Ref<HTMLDivElement>;
  readonly tabIndex: number;
  readonly editing: boolean;
  readonly confirming: boolean;
  readonly dropOutline: string | null;
  readonly onOpen: () => void;
  readonly onMenu: (x: number, y: number) => void;
  readonly onPress: (event: PointerEvent) => void;
  readonly onRename: (name: string) => void;
  readonly onCancelRename: () => void;
  readonly onDelete: () => void;
  readonly onKeep: () => void;
}

function RenameField({
  node,
  onRename,
  onCancel,
}: {
  node: TreeNode;
  onRename: (name: string) => void;
  onCancel: () => void;
}) {
  const done = useRef(false);
  const finish = (commit: boolean, value: string) => {
    if (done.current) return;
    done.current = true;
    if (commit) onRename(value);
    else onCancel();
  };
  return (
    <input
      aria-label={`Rename ${node.name}`}
      defaultValue={node.name}
      autoFocus
      onFocus={(event) => event.currentTarget.select()}
      onKeyDown={(event) => {
        if (event.key === 'Enter') finish(true, event.currentTarget.value);
        if (event.key === 'Escape') finish(false, '');
      }}
      onBlur={(event) => finish(true, event.currentTarget.value)}
      style={{
        flex: 1,
        minWidth: 0,
        background: palette.surface,
        border: `1px solid ${palette.border2}`,
        borderRadius: 4,
        color: palette.body,
        fontSize: 12,
        padding: '1px 4px',
      }}
    />
  );
}

export function ExplorerRow(props: ExplorerRowProps) {
  const { row, editing, confirming, rowRef, tabIndex, dropOutline, onOpen, onMenu, onPress } = props;
  const { node, trail } = row;
  const [hovered, setHovered] = useState(false);
  const isFolder = node.kind === 'folder';
  const isCategory = isFolder && node.category !== undefined;
  const base = {
    display: 'flex',
    alignItems: 'center',
    gap: 6,
    height: ROW_HEIGHT,
    padding: '0 4px',
    borderRadius: 4,
  } as const;

  if (confirming) {
    return (
      <div role="listitem" style={{ ...base, color: palette.secondary }}>
        <span style={{ flex: 1 }}>Delete this folder? What's inside becomes unfiled.</span>
        <button
          type="button"
          onClick={props.onDelete}
          style={{ background: 'none', border: 'none', color: palette.red, cursor: 'pointer' }}
        >
          Delete
        </button>
        <button
          type="button"
          onClick={props.onKeep}
          style={{ background: 'none', border: 'none', color: palette.body, cursor: 'pointer' }}
        >
          Keep
        </button>
      </div>
    );
  }

  if (editing) {
    return (
      <div role="listitem" style={base}>
        <RowIcon node={node} />
        <RenameField node={node} onRename={props.onRename} onCancel={props.onCancelRename} />
      </div>
    );
  }

  return (
    <div
      role="listitem"
      ref={rowRef}
      tabIndex={tabIndex}
      title={rowTooltip(node, trail)}
      {...(isFolder ? { [DROP_ATTRIBUTE]: isCategory ? '' : node.id } : {})}
      onClick={onOpen}
      onContextMenu={(event) => {
        event.preventDefault();
        if (!isCategory) onMenu(event.clientX, event.clientY);
      }}
      onPointerDown={(event) => !isCategory && onPress(event)}
      onPointerEnter={() => setHovered(true)}
      onPointerLeave={() => setHovered(false)}
      style={{
        ...base,
        cursor: 'pointer',
        outline: dropOutline ? `1px solid ${dropOutline}` : undefined,
        background: hovered ? palette.surface : undefined,
      }}
    >
      <RowIcon node={node} />
      <span style={{ flex: 1, minWidth: 0, whiteSpace: 'nowrap', overflow: 'hidden' }}>
        {middleEllipsis(node.name, trail.length > 0 ? 22 : 30)}
      </span>
      {trail.length > 0 && <span style={{ color: palette.muted, fontSize: 11 }}>{trail.at(-1)}</span>}
      {isFolder && <span style={{ color: palette.muted, fontSize: 11 }}>{node.fileCount}</span>}
      {!isCategory && (
        <button
          type="button"
          aria-label="More"
          className="explorer-more"
          onClick={(event) => {
            event.stopPropagation();
            const box = event.currentTarget.getBoundingClientRect();
            onMenu(box.left, box.bottom);
          }}
          onPointerDown={(event) => event.stopPropagation()}
          style={{
            background: 'none',
            border: 'none',
            color: palette.muted,
            cursor: 'pointer',
            padding: 0,
            opacity: hovered ? 1 : 0,
          }}
          onFocus={() => setHovered(true)}
          onBlur={() => setHovered(false)}
        >
          <MoreHorizontal size={12} aria-hidden="true" />
        </button>
      )}
      {isFolder && <ChevronRight size={12} color={palette.muted} aria-hidden="true" />}
    </div>
  );
}
