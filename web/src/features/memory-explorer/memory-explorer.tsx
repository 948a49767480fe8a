// The memory's files, one folder level at a time: breadcrumbs, pages that fit
// the window, a name filter, the item menu, dragging rows onto folders and
// dropping files from the computer.
import { ArrowDownUp, FolderPlus } from 'lucide-react';
import { useCallback, useLayoutEffect, useMemo, useRef, useState, type DragEvent } from 'react';
import { palette } from '../../lib/kit';
import { readDroppedItems } from '../../lib/memory/uploads/drop';
import { requestArtifactWindowOpen } from '../../lib/page/artifact-window';
import { useBrainUploadStore } from '../../stores/brain-upload-store';
import { createFolder, deleteFolder, moveNode, renameNode } from './actions';
import { ExplorerRow, type RowModel } from './explorer-row';
import { ItemMenu } from './item-menu';
import { RowIcon } from './row-look';
import { useExplorerSources } from './sources';
import {
  buildFileTree,
  filterTree,
  folderList,
  middleEllipsis,
  pageSize,
  type FolderNode,
  type SortMode,
  type TreeNode,
} from './tree';
import { DROP_ATTRIBUTE, useRowDrag } from './use-row-drag';

const FILTER_FROM = 6;

function rowsUnder(nodes: readonly TreeNode[], trail: readonly string[]): RowModel[] {
  return nodes.flatMap((node) =>
    node.kind === 'folder' ? rowsUnder(node.children, [...trail, node.name]) : [{ node, trail }],
  );
}

export function MemoryExplorer() {
  const sources = useExplorerSources();
  const [sort, setSort] = useState<SortMode>('newest');
  const [path, setPathOnly] = useState<readonly string[]>([]);
  const [filter, setFilterOnly] = useState('');
  const [page, setPage] = useState(0);
  const setPath = (next: readonly string[]) => {
    setPathOnly(next);
    setPage(0);
  };
  const setFilter = (next: string) => {
    setFilterOnly(next);
    setPage(0);
  };
  const [rowsPerPage, setRowsPerPage] = useState(4);
  const [menu, setMenu] = useState<{ node: TreeNode; x: number; y: number } | null>(null);
  const [editing, setEditing] = useState<string | null>(null);
  const [confirming, setConfirming] = useState<string | null>(null);
  const [busy, setBusy] = useState(false);
  const [notice, setNotice] = useState<string | null>(null);
  const [focused, setFocused] = useState(0);
  const root = useRef<HTMLDivElement>(null);
  const rowRefs = useRef<(HTMLElement | null)[]>([]);
  const uploadIntake = useBrainUploadStore((state) => state.uploadIntake);

  const folders = useMemo(() => sources.folders ?? [], [sources.folders]);
  const tree = useMemo(
    () => buildFileTree(folders, sources.files ?? [], sources.entries ?? [], sort),
    [folders, sources.files, sources.entries, sort],
  );
  const total = useMemo(
    () => tree.reduce((sum, node) => sum + (node.kind === 'folder' ? node.fileCount : 1), 0),
    [tree],
  );

  // The path as far as its folders still exist.
  const trailFolders = useMemo(() => {
    const found: FolderNode[] = [];
    let level: readonly TreeNode[] = tree;
    for (const id of path) {
      const next = level.find((node): node is FolderNode => node.kind === 'folder' && node.id === id);
      if (!next) break;
      found.push(next);
      level = next.children;
    }
    return found;
  }, [tree, path]);
  const current = trailFolders.at(-1) ?? null;
  const level = current ? current.children : tree;
  const realCurrent = current && current.category === undefined ? current : null;

  const rows: RowModel[] = useMemo(
    () =>
      filter.trim() === '' ? level.map((node) => ({ node, trail: [] })) : rowsUnder(filterTree(level, filter), []),
    [level, filter],
  );
  const pages = Math.max(1, Math.ceil(rows.length / rowsPerPage));
  const shownPage = Math.min(page, pages - 1);
  const pageRows = rows.slice(shownPage * rowsPerPage, (shownPage + 1) * rowsPerPage);

  useLayoutEffect(() => {
    const measure = () => {
      const top = root.current?.getBoundingClientRect().top ?? 0;
      setRowsPerPage(pageSize(window.innerHeight, top));
    };
    measure();
    window.addEventListener('resize', measure);
    return () => window.removeEventListener('resize', measure);
  }, [tree]);

  const act = useCallback(async (action: () => Promise<string | null>) => {
    setBusy(true);
    setNotice(null);
    try {
      setNotice(await action());
    } finally {
      setBusy(false);
    }
  }, []);

  const move = useCallback(
    (node: TreeNode, target: string | null) => void act(() => moveNode(node, target, folders)),
    [act, folders],
  );
  // A press that starts a drag is outside any menu, which closes it.
  const { drag, arm } = useRowDrag(folders, move);

  const enter = (folder: FolderNode) => {
    setPath(trailFolders.map((node) => node.id).concat(folder.id));
    setFocused(0);
  };
  const up = () => setPath(trailFolders.slice(0, -1).map((node) => node.id));
  const open = (node: TreeNode) => {
    if (node.kind === 'folder') enter(node);
    else requestArtifactWindowOpen({ artifactId: node.id });
  };

  const newFolder = (parentId: string | null) =>
    void act(async () => {
      const made = await createFolder(parentId);
      if (made.id) setEditing(made.id);
      return made.notice;
    });

  const removeFolder = (folder: TreeNode) =>
    void act(async () => {
      setConfirming(null);
      const index = trailFolders.findIndex((node) => node.id === folder.id);
      if (index >= 0) setPath(trailFolders.slice(0, index).map((node) => node.id));
      return deleteFolder(folder.id);
    });

  const dropFiles = (event: DragEvent<HTMLElement>) => {
    if (!event.dataTransfer.types.includes('Files')) return;
    event.preventDefault();
    const named = (event.target as Element).closest?.(`[${DROP_ATTRIBUTE}]`);
    const rowFolder = named?.getAttribute(DROP_ATTRIBUTE);
    const folder = rowFolder !== undefined && rowFolder !== null ? rowFolder || null : (realCurrent?.id ?? null);
    void readDroppedItems(event.dataTransfer).then((picks) => uploadIntake(picks, folder));
  };

  const onKeyDown = (event: React.KeyboardEvent) => {
    if (editing !== null || (event.target as HTMLElement).tagName === 'INPUT') return;
    const focus = (index: number) => {
      const clamped = Math.max(0, Math.min(pageRows.length - 1, index));
      setFocused(clamped);
      rowRefs.current[clamped]?.focus();
    };
    const node = pageRows[focused]?.node;
    const keys: Record<string, () => void> = {
      ArrowDown: () => focus(focused + 1),
      ArrowUp: () => focus(focused - 1),
      Home: () => focus(0),
      End: () => focus(pageRows.length - 1),
      ArrowRight: () => node?.kind === 'folder' && enter(node),
      ArrowLeft: up,
      Backspace: up,
      Enter: () => node && open(node),
    };
    const handler = keys[event.key];
    if (!handler) return;
    event.preventDefault();
    handler();
  };

  const loading = !sources.failed && (!sources.folders || !sources.files || !sources.entries);
  const state = sources.failed ? 'error' : loading ? 'loading' : tree.length === 0 ? 'empty' : 'ready';
  const sortLabel = sort === 'newest' ? 'Sorted newest first — sort by name' : 'Sorted by name — sort newest first';

  return (
    <div
      ref={root}
      onDragOver={(event) => event.dataTransfer.types.includes('Files') && event.preventDefault()}
      onDrop={dropFiles}
      style={{ display: 'flex', flexDirection: 'column', gap: 6, color: palette.body, fontSize: 12 }}
    >
      <div style={{ display: 'flex', alignItems: 'center', gap: 6 }}>
        <span style={{ fontWeight: 600, color: palette.heading }}>File Explorer</span>
        {state === 'ready' && <span style={{ color: palette.muted }}>{total}</span>}
        <span style={{ flex: 1 }} />
        {state === 'ready' && (
          <button
            type="button"
            aria-label={sortLabel}
            title={sortLabel}
            onClick={() => setSort(sort === 'newest' ? 'name' : 'newest')}
            style={iconButton}
          >
            <ArrowDownUp size={12} aria-hidden="true" /> {sort === 'newest' ? 'Newest first' : 'By name'}
          </button>
        )}
        {(state === 'ready' || state === 'empty') && (
          <button
            type="button"
            aria-label={realCurrent ? `New folder in ${realCurrent.name}` : 'New folder'}
            title={realCurrent ? `New folder in ${realCurrent.name}` : 'New folder'}
            disabled={busy}
            onClick={() => newFolder(realCurrent?.id ?? null)}
            style={iconButton}
          >
            <FolderPlus size={12} aria-hidden="true" />
          </button>
        )}
      </div>

      {state === 'error' && (
        <div role="alert">
          Couldn't load your files just now.{' '}
          <button type="button" onClick={sources.refetch} style={linkButton}>
            Try again
          </button>
        </div>
      )}
      {state === 'loading' && (
        <div aria-busy="true" style={{ display: 'flex', flexDirection: 'column', gap: 6 }}>
          {[80, 60, 70].map((width) => (
            <div
              key={width}
              className="animate-pulse"
              style={{ height: 10, width: `${width}%`, borderRadius: 4, background: palette.border2 }}
            />
          ))}
        </div>
      )}
      {state === 'empty' && <div style={{ color: palette.muted }}>Nothing here yet — give her something.</div>}

      {state === 'ready' && (
        <>
          {total >= FILTER_FROM && (
            <input
              type="search"
              aria-label="Filter files"
              placeholder="Filter files"
              value={filter}
              onChange={(event) => setFilter(event.target.value)}
              style={{
                background: palette.surface,
                border: `1px solid ${palette.border}`,
                borderRadius: 6,
                color: palette.body,
                padding: '3px 6px',
                fontSize: 12,
              }}
            />
          )}
          {trailFolders.length > 0 && (
            <nav aria-label="Folders" style={{ display: 'flex', flexWrap: 'wrap', gap: 4, alignItems: 'center' }}>
              <button type="button" onClick={up} style={linkButton}>
                Back
              </button>
              <button type="button" {...{ [DROP_ATTRIBUTE]: '' }} onClick={() => setPath([])} style={linkButton}>
                All
              </button>
              {trailFolders.map((folder, index) => {
                const last = index === trailFolders.length - 1;
                return (
                  <button
                    key={folder.id}
                    type="button"
                    {...{ [DROP_ATTRIBUTE]: folder.category ? '' : folder.id }}
                    aria-current={last ? 'location' : undefined}
                    title={folder.name}
                    onClick={() => setPath(trailFolders.slice(0, index + 1).map((node) => node.id))}
                    style={{ ...linkButton, color: last ? palette.heading : palette.secondary }}
                  >
                    › {middleEllipsis(folder.name, last ? 22 : 12)}
                  </button>
                );
              })}
            </nav>
          )}
          <div role="list" onKeyDown={onKeyDown}>
            {pageRows.map((row, index) => (
              <ExplorerRow
                key={row.node.id}
                row={row}
                rowRef={(element) => {
                  rowRefs.current[index] = element;
                }}
                tabIndex={index === focused ? 0 : -1}
                editing={editing === row.node.id}
                confirming={confirming === row.node.id}
                dropOutline={
                  drag?.target === row.node.id && row.node.kind === 'folder' ? (row.node.color ?? palette.accent) : null
                }
                onOpen={() => open(row.node)}
                onMenu={(x, y) => setMenu({ node: row.node, x, y })}
                onPress={(event) => editing !== row.node.id && arm(row.node, event)}
                onRename={(name) => {
                  setEditing(null);
                  void act(() => renameNode(row.node, name));
                }}
                onCancelRename={() => setEditing(null)}
                onDelete={() => removeFolder(row.node)}
                onKeep={() => setConfirming(null)}
              />
            ))}
            {rows.length === 0 && (
              <div style={{ color: palette.muted, padding: '4px 0' }}>
                {filter.trim() ? 'Nothing matches.' : 'Nothing in here yet.'}
              </div>
            )}
          </div>
          {pages > 1 && (
            <div style={{ display: 'flex', alignItems: 'center', gap: 6, color: palette.muted }}>
              <span>
                {shownPage * rowsPerPage + 1}–{Math.min(rows.length, (shownPage + 1) * rowsPerPage)} of {rows.length}
              </span>
              <span style={{ flex: 1 }} />
              <button
                type="button"
                disabled={shownPage === 0}
                onClick={() => setPage(shownPage - 1)}
                style={linkButton}
              >
                Previous page
              </button>
              <button
                type="button"
                disabled={shownPage >= pages - 1}
                onClick={() => setPage(shownPage + 1)}
                style={linkButton}
              >
                Next page
              </button>
            </div>
          )}
        </>
      )}
      {notice && (
        <div role="alert" style={{ color: palette.red }}>
          {notice}
        </div>
      )}
      {menu && (
        <ItemMenu
          node={menu.node}
          x={menu.x}
          y={menu.y}
          folders={folders}
          choices={folderList(tree)}
          onClose={() => setMenu(null)}
          onOpen={() => {
            setMenu(null);
            open(menu.node);
          }}
          onRename={() => {
            setMenu(null);
            setEditing(menu.node.id);
          }}
          onNewFolder={() => {
            setMenu(null);
            newFolder(menu.node.id);
          }}
          onDelete={() => {
            setMenu(null);
            setConfirming(menu.node.id);
          }}
          onMove={(target) => {
            setMenu(null);
            move(menu.node, target);
          }}
        />
      )}
      {drag && (
        <div
          aria-hidden="true"
          style={{
            position: 'fixed',
            left: drag.x + 12,
            top: drag.y + 10,
            pointerEvents: 'none',
            zIndex: 60,
            display: 'flex',
            gap: 4,
            alignItems: 'center',
            padding: '2px 6px',
            borderRadius: 4,
            background: 'rgba(16,16,20,0.9)',
          }}
        >
          <RowIcon node={drag.node} />
          {middleEllipsis(drag.node.name, 26)}
        </div>
      )}
    </div>
  );
}

const iconButton = {
  display: 'inline-flex',
  alignItems: 'center',
  gap: 4,
  background: 'none',
  border: 'none',
  color: 'inherit',
  cursor: 'pointer',
  fontSize: 11,
} as const;
const linkButton = {
  background: 'none',
  border: 'none',
  color: palette.secondary,
  cursor: 'pointer',
  padding: 0,
  fontSize: 12,
} as const;
