// The item menu: open, rename, new folder inside, delete, and a page of
// folders to move the item to.
import { useEffect, useRef, useState, type CSSProperties } from 'react';
import { palette } from '../../lib/kit';
import { isInside, middleEllipsis, type FolderChoice, type FolderRecord, type TreeNode } from './tree';

export const MENU_WIDTH = 200;
const MENU_MARGIN = 8;
const MENU_ROOM = 260;
const MOVE_CHOICES = 8;

export interface ItemMenuProps {
  readonly node: TreeNode;
  readonly x: number;
  readonly y: number;
  readonly folders: readonly FolderRecord[];
  readonly choices: readonly FolderChoice[];
  readonly onOpen: () => void;
  readonly onRename: () => void;
  readonly onNewFolder: () => void;
  readonly onDelete: () => void;
  readonly onMove: (folderId: string | null) => void;
  readonly onClose: () => void;
}

/** The folders an item may move to: not where it is, and for a folder not itself or anything inside it. */
export function moveChoices(
  node: TreeNode,
  choices: readonly FolderChoice[],
  folders: readonly FolderRecord[],
): FolderChoice[] {
  const current = node.kind === 'folder' ? node.parentId : node.folderId;
  return choices.filter(
    (choice) => choice.id !== current && !(node.kind === 'folder' && isInside(folders, choice.id, node.id)),
  );
}

const itemStyle: CSSProperties = {
  display: 'block',
  width: '100%',
  textAlign: 'left',
  padding: '5px 10px',
  background: 'none',
  border: 'none',
  color: palette.body,
  fontSize: 12,
  cursor: 'pointer',
};

export function ItemMenu(props: ItemMenuProps) {
  const { node, onClose } = props;
  const [page, setPage] = useState<'main' | 'move'>('main');
  const box = useRef<HTMLDivElement>(null);

  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      if (event.key === 'Escape') onClose();
    };
    const onPress = (event: PointerEvent) => {
      if (!(event.target instanceof Element) || !event.target.closest('[data-explorer-menu]')) onClose();
    };
    window.addEventListener('keydown', onKey);
    window.addEventListener('pointerdown', onPress, true);
    return () => {
      window.removeEventListener('keydown', onKey);
      window.removeEventListener('pointerdown', onPress, true);
    };
  }, [onClose]);

  const left = Math.max(MENU_MARGIN, Math.min(props.x, window.innerWidth - MENU_WIDTH - MENU_MARGIN));
  const top = Math.max(MENU_MARGIN, Math.min(props.y, window.innerHeight - MENU_ROOM));
  const isFolder = node.kind === 'folder';
  const offered = moveChoices(node, props.choices, props.folders);
  const hasFolder = (isFolder ? node.parentId : node.folderId) !== null;

  return (
    <div
      ref={box}
      role="menu"
      data-explorer-menu=""
      style={{
        position: 'fixed',
        left,
        top,
        width: MENU_WIDTH,
        zIndex: 50,
        padding: '4px 0',
        borderRadius: 8,
        background: 'rgba(16,16,20,0.97)',
        border: `1px solid ${palette.border2}`,
      }}
    >
      {page === 'main' ? (
        <>
          <button type="button" role="menuitem" style={itemStyle} onClick={props.onOpen}>
            Open
          </button>
          <button type="button" role="menuitem" style={itemStyle} onClick={props.onRename}>
            Rename
          </button>
          {isFolder && (
            <button type="button" role="menuitem" style={itemStyle} onClick={props.onNewFolder}>
              New folder inside
            </button>
          )}
          <button type="button" role="menuitem" style={itemStyle} onClick={() => setPage('move')}>
            Move to…
          </button>
          {isFolder && (
            <button type="button" role="menuitem" style={{ ...itemStyle, color: palette.red }} onClick={props.onDelete}>
              Delete folder
            </button>
          )}
        </>
      ) : (
        <>
          <button
            type="button"
            role="menuitem"
            style={{ ...itemStyle, color: palette.muted }}
            onClick={() => setPage('main')}
          >
            Move {middleEllipsis(node.name, 18)} to
          </button>
          {hasFolder && (
            <button type="button" role="menuitem" style={itemStyle} onClick={() => props.onMove(null)}>
              Out of its folder
            </button>
          )}
          {offered.slice(0, MOVE_CHOICES).map((choice) => (
            <button
              key={choice.id}
              type="button"
              role="menuitem"
              style={{ ...itemStyle, paddingLeft: 10 + choice.depth * 10 }}
              onClick={() => props.onMove(choice.id)}
            >
              {choice.name}
            </button>
          ))}
          {offered.length > MOVE_CHOICES && (
            <div style={{ ...itemStyle, color: palette.muted, cursor: 'default' }}>
              {offered.length - MOVE_CHOICES} more — drag it there instead.
            </div>
          )}
          {offered.length === 0 && !hasFolder && (
            <div style={{ ...itemStyle, color: palette.muted, cursor: 'default' }}>No other folder yet.</div>
          )}
        </>
      )}
    </div>
  );
}
