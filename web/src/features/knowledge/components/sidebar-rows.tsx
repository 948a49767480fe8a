// The rows of the sidebar's tree: folders (nested), documents and uploads,
// each a drag source and a drop target, marked where a drop would land.
import type { CSSProperties, PointerEvent as ReactPointerEvent } from 'react';
import { FileText, Folder as FolderIcon, FolderOpen, Paperclip, Trash2, X } from 'lucide-react';
import { palette, portalColor } from '../../../lib/kit';
import { useSwarmStore } from '../../../stores/swarm-store';
import type { Entry, Folder, Upload } from '../api/records';
import { childFolders, folderCounts, folderItems, type Item } from '../hooks/tree';
import type { DropSpot, RowKind } from '../hooks/use-drag';
import type { SidebarModel } from '../hooks/use-sidebar';
import { InlineRename } from './inline-rename';

const ROW = 'group flex w-full cursor-pointer select-none items-center gap-1.5 rounded px-1.5 py-1 text-[12px]';

function dropMark(spot: DropSpot | null, kind: RowKind, id: string): CSSProperties {
  if (!spot || spot.kind !== kind || spot.id !== id) return {};
  if (spot.band === 'into') return { background: 'rgba(255,109,0,0.18)', outline: `1px solid ${palette.accent}` };
  const edge = `2px solid ${palette.accent}`;
  return spot.band === 'before' ? { borderTop: edge } : { borderBottom: edge };
}

const dragFrom = (model: SidebarModel, kind: RowKind, id: string, label: string) => (event: ReactPointerEvent) =>
  model.startDrag({ kind, id, label }, event);

const hover = {
  entry: (id: string | null) => useSwarmStore.getState().setKnowledgeHoverTarget(id),
  folder: (id: string | null) => useSwarmStore.getState().setKnowledgeHoverFolder(id),
};

export function EntryRow({ model, entry, depth }: { model: SidebarModel; entry: Entry; depth: number }) {
  const renaming = model.renaming?.kind === 'entry' && model.renaming.id === entry.id;
  const selected = model.selected === entry.id;
  return (
    <div
      data-drop-kind="entry"
      data-drop-id={entry.id}
      className={ROW}
      style={{
        paddingLeft: 6 + depth * 14,
        background: selected ? 'rgba(255,109,0,0.14)' : undefined,
        color: selected ? palette.heading : palette.body,
        ...dropMark(model.drag?.spot ?? null, 'entry', entry.id),
      }}
      onPointerDown={dragFrom(model, 'entry', entry.id, entry.title || 'Untitled')}
      onPointerEnter={() => hover.entry(entry.id)}
      onPointerLeave={() => hover.entry(null)}
      onContextMenu={(event) => {
        event.preventDefault();
        model.setMenu({ kind: 'entry', id: entry.id, x: event.clientX, y: event.clientY });
      }}
    >
      <FileText size={13} aria-hidden style={{ color: palette.muted, flexShrink: 0 }} />
      {renaming ? (
        <InlineRename
          initial={entry.title}
          label="Document title"
          onSave={(value) => void model.actions.renameEntry(entry.id, value)}
          onCancel={() => model.setRenaming(null)}
        />
      ) : (
        <button type="button" className="min-w-0 flex-1 truncate text-left" onClick={() => model.select(entry.id)}>
          {entry.title || 'Untitled'}
        </button>
      )}
    </div>
  );
}

export function UploadRow({ model, upload, depth }: { model: SidebarModel; upload: Upload; depth: number }) {
  return (
    <div
      data-drop-kind="upload"
      data-drop-id={upload.id}
      className={ROW}
      style={{
        paddingLeft: 6 + depth * 14,
        color: palette.body,
        ...dropMark(model.drag?.spot ?? null, 'upload', upload.id),
      }}
      onPointerDown={dragFrom(model, 'upload', upload.id, upload.name)}
    >
      <Paperclip size={13} aria-hidden style={{ color: palette.muted, flexShrink: 0 }} />
      <button
        type="button"
        className="min-w-0 flex-1 truncate text-left"
        onClick={() => void model.actions.openUpload(upload)}
      >
        {upload.name}
      </button>
      <button
        type="button"
        data-no-drag
        aria-label="Remove upload"
        title="Remove upload"
        className="opacity-40 group-hover:opacity-100 focus:opacity-100"
        onClick={() => model.setConfirming({ kind: 'upload', id: upload.id, name: upload.name })}
      >
        <X size={12} style={{ color: palette.muted }} />
      </button>
    </div>
  );
}

function ItemRow({ model, item, depth }: { model: SidebarModel; item: Item; depth: number }) {
  return item.kind === 'entry' ? (
    <EntryRow model={model} entry={item.entry} depth={depth} />
  ) : (
    <UploadRow model={model} upload={item.upload} depth={depth} />
  );
}

export interface FolderRowProps {
  readonly model: SidebarModel;
  readonly folder: Folder;
  readonly depth: number;
  readonly entries: readonly Entry[];
  readonly uploads: readonly Upload[];
}

export function FolderRow({ model, folder, depth, entries, uploads }: FolderRowProps) {
  const { folders, worlds } = model.lists;
  const open = model.expanded.has(folder.id);
  const renaming = model.renaming?.kind === 'folder' && model.renaming.id === folder.id;
  const counts = folderCounts(folder, entries, uploads, folders);
  const partners = worlds.partnersByFolder[folder.id] ?? [];
  const partnerNames = partners.map((partner) => partner.name).join(', ');
  const children = childFolders(folders, folder.id);
  const items = folderItems(entries, uploads, folder.id);
  const countText = [
    counts.entries > 0 ? `${counts.entries}` : null,
    counts.uploads > 0 ? `${counts.uploads} files` : null,
    counts.folders > 0 ? `${counts.folders} folders` : null,
  ]
    .filter(Boolean)
    .join(' · ');
  return (
    <div>
      <div
        data-drop-kind="folder"
        data-drop-id={folder.id}
        className={ROW}
        style={{
          paddingLeft: 6 + depth * 14,
          color: palette.body,
          ...dropMark(model.drag?.spot ?? null, 'folder', folder.id),
        }}
        onPointerDown={dragFrom(model, 'folder', folder.id, folder.name)}
        onPointerEnter={() => hover.folder(folder.id)}
        onPointerLeave={() => hover.folder(null)}
        onContextMenu={(event) => {
          event.preventDefault();
          model.setMenu({ kind: 'folder', id: folder.id, x: event.clientX, y: event.clientY });
        }}
      >
        {open ? (
          <FolderOpen size={13} aria-hidden style={{ color: folder.color, flexShrink: 0 }} />
        ) : (
          <FolderIcon size={13} aria-hidden style={{ color: folder.color, flexShrink: 0 }} />
        )}
        {renaming ? (
          <InlineRename
            initial={folder.name}
            label="Folder name"
            onSave={(value) => void model.actions.renameFolder(folder.id, value)}
            onCancel={() => model.setRenaming(null)}
          />
        ) : (
          <button
            type="button"
            aria-expanded={open}
            className="min-w-0 flex-1 truncate text-left"
            onClick={() => model.toggleFolder(folder.id)}
          >
            {folder.name}
          </button>
        )}
        {partners.length > 0 && (
          <span
            className="flex gap-0.5"
            title={`Shared with ${partnerNames}`}
            aria-label={`Shared with ${partnerNames}`}
          >
            {partners.map((partner, index) => (
              <span
                key={`${partner.worldId}-${index}`}
                className="h-1.5 w-1.5 rounded-full"
                style={{ background: portalColor(partner.worldId) }}
              />
            ))}
          </span>
        )}
        {countText !== '' && (
          <span className="text-[10px]" style={{ color: palette.muted }}>
            {countText}
          </span>
        )}
        <button
          type="button"
          data-no-drag
          aria-label="Delete folder"
          title="Delete folder"
          className="opacity-40 group-hover:opacity-100 focus:opacity-100"
          onClick={() => model.setConfirming({ kind: 'folder', id: folder.id, name: folder.name })}
        >
          <Trash2 size={12} style={{ color: palette.muted }} />
        </button>
      </div>
      {open && (
        <div>
          {children.map((child) => (
            <FolderRow
              key={child.id}
              model={model}
              folder={child}
              depth={depth + 1}
              entries={entries}
              uploads={uploads}
            />
          ))}
          {items.map((item) => (
            <ItemRow
              key={item.kind === 'entry' ? item.entry.id : item.upload.id}
              model={model}
              item={item}
              depth={depth + 1}
            />
          ))}
          {children.length === 0 && items.length === 0 && (
            <p className="py-1 text-[11px] italic" style={{ paddingLeft: 20 + depth * 14, color: palette.muted }}>
              Empty — drag items here
            </p>
          )}
        </div>
      )}
    </div>
  );
}
