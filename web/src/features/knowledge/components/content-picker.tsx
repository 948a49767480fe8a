// A dialog for picking a knowledge document or an upload to insert elsewhere.
import { useState } from 'react';
import { ChevronDown, ChevronRight, FileText, Folder as FolderIcon, Image, Loader2, Paperclip, X } from 'lucide-react';
import { palette, surfaces } from '../../../lib/kit';
import { usePickerLists } from '../api/picker';
import type { Entry, Upload } from '../api/records';
import { entryPick, pickerView, uploadPick, type PickHandler } from '../hooks/picker-rules';

export type { PickHandler, PickedKind, PickedReference } from '../hooks/picker-rules';

export interface ContentPickerProps {
  readonly open: boolean;
  readonly onClose: () => void;
  readonly onSelect: PickHandler;
}

const ROW = 'flex w-full items-center gap-2 rounded px-2 py-1.5 text-left text-[12px] hover:bg-white/10';

export function ContentPicker({ open, onClose, onSelect }: ContentPickerProps) {
  if (!open) return null;
  return <PickerDialog onClose={onClose} onSelect={onSelect} />;
}

function PickerDialog({ onClose, onSelect }: Omit<ContentPickerProps, 'open'>) {
  const lists = usePickerLists(true);
  const [search, setSearch] = useState('');
  const [collapsed, setCollapsed] = useState<ReadonlySet<string>>(new Set());
  const view = pickerView(lists.data?.entries ?? [], lists.data?.folders ?? [], lists.data?.uploads ?? [], search);
  const searching = search.trim() !== '';

  const pick = ([reference, kind]: ReturnType<typeof entryPick>) => {
    onSelect(reference, kind);
    onClose();
  };
  const toggle = (id: string) =>
    setCollapsed((current) => {
      const next = new Set(current);
      if (!next.delete(id)) next.add(id);
      return next;
    });

  const entryRow = (entry: Entry, indent: number) => (
    <button
      key={entry.id}
      type="button"
      className={ROW}
      style={{ paddingLeft: 8 + indent }}
      onClick={() => pick(entryPick(entry))}
    >
      <FileText size={13} aria-hidden style={{ color: palette.muted }} />
      <span className="min-w-0 flex-1 truncate">{entry.title || 'Untitled'}</span>
    </button>
  );
  const uploadRow = (upload: Upload) => (
    <button key={upload.id} type="button" className={ROW} onClick={() => pick(uploadPick(upload))}>
      {upload.mime_type.startsWith('image/') ? (
        <Image size={13} aria-hidden style={{ color: palette.muted }} />
      ) : (
        <Paperclip size={13} aria-hidden style={{ color: palette.muted }} />
      )}
      <span className="min-w-0 flex-1 truncate">{upload.name}</span>
    </button>
  );
  const heading = (text: string) => (
    <h3 className="mt-2 px-2 py-1 text-[10px] font-semibold uppercase tracking-wider" style={{ color: palette.muted }}>
      {text}
    </h3>
  );

  return (
    <div
      className="fixed inset-0 z-[85] flex items-center justify-center"
      style={{ background: 'rgba(0,0,0,0.5)' }}
      onPointerDown={(event) => event.target === event.currentTarget && onClose()}
      onKeyDown={(event) => event.key === 'Escape' && onClose()}
    >
      <div
        role="dialog"
        aria-modal="true"
        aria-label="Insert Content"
        className="flex max-h-[70vh] w-[420px] flex-col rounded-[12px]"
        style={{ ...surfaces.panel, border: `1px solid ${palette.border2}`, color: palette.body }}
      >
        <header className="flex items-center px-4 pb-2 pt-3">
          <h2 className="flex-1 text-[13px] font-semibold" style={{ color: palette.heading }}>
            Insert Content
          </h2>
          <button type="button" aria-label="Close" onClick={onClose} className="rounded p-1 hover:bg-white/10">
            <X size={14} />
          </button>
        </header>
        <input
          autoFocus
          type="search"
          value={search}
          onChange={(event) => setSearch(event.target.value)}
          placeholder="Search entries and files..."
          aria-label="Search entries and files..."
          className="mx-4 mb-2 rounded-md px-2 py-1 text-[12px] outline-none"
          style={{ background: 'rgba(255,255,255,0.06)', color: palette.heading }}
        />
        <div className="min-h-0 flex-1 overflow-y-auto px-2 pb-3 [scrollbar-width:thin]">
          {lists.isPending ? (
            <div className="flex justify-center py-6" role="status" aria-label="Loading">
              <Loader2 size={16} className="animate-spin" style={{ color: palette.muted }} />
            </div>
          ) : view.empty ? (
            <p className="px-2 py-6 text-center text-[12px]" style={{ color: palette.muted }}>
              {searching ? 'No matches' : 'No entries or files yet'}
            </p>
          ) : (
            <>
              {view.groups.map(({ folder, entries }) => {
                const open = searching || !collapsed.has(folder.id);
                return (
                  <div key={folder.id}>
                    <button type="button" aria-expanded={open} className={ROW} onClick={() => toggle(folder.id)}>
                      {open ? <ChevronDown size={11} aria-hidden /> : <ChevronRight size={11} aria-hidden />}
                      <FolderIcon size={13} aria-hidden style={{ color: folder.color }} />
                      <span className="min-w-0 flex-1 truncate">{folder.name}</span>
                      <span className="text-[10px]" style={{ color: palette.muted }}>
                        {entries.length}
                      </span>
                    </button>
                    {open && entries.map((entry) => entryRow(entry, 22))}
                  </div>
                );
              })}
              {view.loose.length > 0 && (
                <>
                  {heading(view.looseHeading)}
                  {view.loose.map((entry) => entryRow(entry, 0))}
                </>
              )}
              {view.uploads.length > 0 && (
                <>
                  {heading('Uploads')}
                  {view.uploads.map(uploadRow)}
                </>
              )}
            </>
          )}
        </div>
      </div>
    </div>
  );
}
