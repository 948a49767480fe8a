// The knowledge base as a tree: documents, folders, uploads and what connected
// worlds share, with creation, renaming, deletion, drag and drop, uploads and
// downloads. Beside the page, or over it as a panel (`overlay`).
import { useRef, type ReactNode } from 'react';
import { ChevronDown, ChevronRight, FilePlus, FolderPlus, Search, Upload as UploadIcon } from 'lucide-react';
import { palette, surfaces } from '../../../lib/kit';
import type { Clock } from '../../../lib/clock';
import type { KeyValueStorage } from '../../../lib/page/page-storage';
import { childFolders, looseUploads, matchEntries, matchUploads, unfiledEntries } from '../hooks/tree';
import { useSidebar, type Section, type SidebarModel } from '../hooks/use-sidebar';
import { ConfirmDialog } from './confirm-dialog';
import { RowMenu } from './row-menu';
import { SharedSection } from './shared-section';
import { EntryRow, FolderRow, UploadRow } from './sidebar-rows';

export interface KnowledgeSidebarProps {
  readonly onSelect: (id: string) => void;
  readonly overlay?: boolean;
  readonly clock?: Clock;
  readonly storage?: KeyValueStorage;
}

function SectionHead({
  model,
  section,
  title,
  extra,
}: {
  model: SidebarModel;
  section: Section;
  title: string;
  extra?: ReactNode;
}) {
  const open = model.sections[section];
  return (
    <button
      type="button"
      aria-expanded={open}
      onClick={() => model.toggleSection(section)}
      className="mt-2 flex w-full items-center gap-1 px-1 py-1 text-left text-[10px] font-semibold uppercase tracking-wider"
      style={{ color: palette.muted }}
    >
      {open ? <ChevronDown size={11} aria-hidden /> : <ChevronRight size={11} aria-hidden />}
      <span className="flex-1">{title}</span>
      {extra}
    </button>
  );
}

const Quiet = ({ children }: { children: ReactNode }) => (
  <p className="px-2 py-1 text-[11px] italic" style={{ color: palette.muted }}>
    {children}
  </p>
);

export function KnowledgeSidebar({ onSelect, overlay = false, clock, storage }: KnowledgeSidebarProps) {
  const model = useSidebar({ onSelect, clock, storage });
  const { lists, search } = model;
  const fileInput = useRef<HTMLInputElement>(null);
  const entries = matchEntries(lists.entries, search);
  const uploads = matchUploads(lists.uploads, search);
  const topFolders = childFolders(lists.folders, null);
  const unfiled = unfiledEntries(entries, lists.folders);
  const loose = looseUploads(uploads);
  const nothing = entries.length === 0 && uploads.length === 0;
  const confirming = model.confirming;
  const menu = model.menu;
  const menuFolder = menu?.kind === 'folder' ? lists.folders.find((f) => f.id === menu.id) : undefined;

  const startResize = (event: React.PointerEvent) => {
    event.preventDefault();
    const startX = event.clientX;
    const startWidth = model.width;
    let last = startWidth;
    const move = (e: PointerEvent) => {
      last = startWidth + (e.clientX - startX);
      model.resize(last);
    };
    const up = () => {
      window.removeEventListener('pointermove', move);
      window.removeEventListener('pointerup', up);
      model.keepWidth(last);
    };
    window.addEventListener('pointermove', move);
    window.addEventListener('pointerup', up);
  };

  return (
    <aside
      aria-label="Knowledge"
      className={`flex h-full flex-col ${overlay ? 'fixed left-0 top-0 z-[60] shadow-2xl' : 'relative shrink-0'}`}
      style={{ width: model.width, ...surfaces.panel, borderRight: `1px solid ${palette.border}`, color: palette.body }}
    >
      <div className="flex items-center gap-1 px-3 pb-2 pt-3">
        <h2 className="flex-1 text-[13px] font-semibold" style={{ color: palette.heading }}>
          Documents
        </h2>
        <button
          type="button"
          aria-label="New document"
          title="New document"
          onClick={() => void model.actions.newDocument()}
          className="rounded p-1 hover:bg-white/10"
        >
          <FilePlus size={14} />
        </button>
        <button
          type="button"
          aria-label="New folder"
          title="New folder"
          onClick={() => void model.actions.newFolder()}
          className="rounded p-1 hover:bg-white/10"
        >
          <FolderPlus size={14} />
        </button>
      </div>
      <label
        className="mx-3 mb-1 flex items-center gap-1.5 rounded-md px-2 py-1"
        style={{ background: 'rgba(255,255,255,0.06)' }}
      >
        <Search size={12} aria-hidden style={{ color: palette.muted }} />
        <input
          type="search"
          value={search}
          onChange={(event) => model.setSearch(event.target.value)}
          placeholder="Search entries and files..."
          aria-label="Search entries and files..."
          className="min-w-0 flex-1 bg-transparent text-[12px] outline-none"
          style={{ color: palette.heading }}
        />
      </label>

      <div className="min-h-0 flex-1 overflow-y-auto px-2 pb-2 [scrollbar-width:thin]">
        <SectionHead
          model={model}
          section="folders"
          title="Folders"
          extra={<span>{topFolders.length === 0 ? '' : topFolders.length}</span>}
        />
        {model.sections.folders &&
          (topFolders.length === 0 ? (
            <Quiet>No folders yet</Quiet>
          ) : (
            topFolders.map((folder) => (
              <FolderRow key={folder.id} model={model} folder={folder} depth={0} entries={entries} uploads={uploads} />
            ))
          ))}

        <SectionHead model={model} section="unfiled" title="Unfiled" />
        {model.sections.unfiled &&
          (unfiled.length === 0 ? (
            <Quiet>{nothing && search.trim() !== '' ? 'No matches' : 'No entries yet'}</Quiet>
          ) : (
            unfiled.map((entry) => <EntryRow key={entry.id} model={model} entry={entry} depth={0} />)
          ))}

        <SectionHead model={model} section="uploads" title="Uploads" />
        {model.sections.uploads &&
          (loose.length === 0 ? (
            <Quiet>No uploads yet</Quiet>
          ) : (
            loose.map((upload) => <UploadRow key={upload.id} model={model} upload={upload} depth={0} />)
          ))}

        {lists.worlds.shared.length > 0 && (
          <>
            <SectionHead model={model} section="shared" title="Shared With Me" />
            {model.sections.shared && <SharedSection shares={lists.worlds.shared} onSelect={model.select} />}
          </>
        )}
      </div>

      <div className="flex items-center gap-2 px-3 py-2" style={{ borderTop: `1px solid ${palette.border}` }}>
        <button
          type="button"
          disabled={model.uploading}
          onClick={() => (model.desktop ? void model.uploadPicked() : fileInput.current?.click())}
          className="flex items-center gap-1.5 rounded-md px-2 py-1 text-[12px] hover:bg-white/10 disabled:opacity-60"
        >
          <UploadIcon size={12} aria-hidden />
          {model.uploading ? 'Uploading...' : 'Upload Files'}
        </button>
        <input
          ref={fileInput}
          type="file"
          multiple
          hidden
          aria-hidden
          tabIndex={-1}
          onChange={(event) => {
            const files = [...(event.target.files ?? [])];
            event.target.value = '';
            if (files.length > 0) void model.uploadChosen(files);
          }}
        />
        <span className="ml-auto text-[10px]" style={{ color: palette.muted }}>
          {lists.entries.length} {lists.entries.length === 1 ? 'entry' : 'entries'}
        </span>
      </div>

      <div
        role="separator"
        aria-orientation="vertical"
        aria-label="Sidebar width"
        onPointerDown={startResize}
        className="absolute right-[-3px] top-0 h-full w-[6px] cursor-col-resize"
      />

      {model.drag && (
        <div
          className="pointer-events-none fixed z-[90] rounded px-2 py-1 text-[11px]"
          style={{ left: model.drag.x + 12, top: model.drag.y + 8, background: palette.accent, color: palette.page }}
        >
          {model.drag.subject.label}
        </div>
      )}

      {menu && (
        <RowMenu
          kind={menu.kind}
          x={menu.x}
          y={menu.y}
          desktop={model.desktop}
          onClose={() => model.setMenu(null)}
          onRename={() => model.setRenaming({ kind: menu.kind, id: menu.id })}
          onColor={(color) => void model.actions.colorFolder(menu.id, color)}
          onDownload={() =>
            menu.kind === 'folder'
              ? menuFolder && void model.download.folder(menuFolder)
              : void model.download.document(menu.id)
          }
          onDelete={() => {
            const name =
              menu.kind === 'folder'
                ? (menuFolder?.name ?? '')
                : (lists.entries.find((e) => e.id === menu.id)?.title ?? '');
            model.setConfirming({ kind: menu.kind, id: menu.id, name });
          }}
        />
      )}

      {confirming && (
        <ConfirmDialog
          title={
            confirming.kind === 'entry'
              ? 'Delete this document?'
              : confirming.kind === 'upload'
                ? 'Remove this upload?'
                : 'Delete this folder?'
          }
          onCancel={() => model.setConfirming(null)}
          onConfirm={() => {
            model.setConfirming(null);
            if (confirming.kind === 'entry') void model.actions.removeDocument(confirming.id);
            else if (confirming.kind === 'upload') void model.actions.removeFile(confirming.id);
            else void model.actions.removeFolder(confirming.id);
          }}
        >
          {confirming.kind === 'entry' && (
            <>
              <strong>{confirming.name || 'Untitled'}</strong> will be permanently deleted. This cannot be undone.
            </>
          )}
          {confirming.kind === 'upload' && (
            <>
              <strong>{confirming.name}</strong> will be removed. This cannot be undone.
            </>
          )}
          {confirming.kind === 'folder' && (
            <>
              All entries in <strong>{confirming.name}</strong> will be moved to Unfiled. The folder itself will be
              deleted.
            </>
          )}
        </ConfirmDialog>
      )}
    </aside>
  );
}
