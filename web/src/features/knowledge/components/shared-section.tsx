// "Shared With Me": what connected worlds share, each document marked editable
// or read-only.
import { useState } from 'react';
import { Eye, FileText, Folder as FolderIcon, Pencil } from 'lucide-react';
import { palette } from '../../../lib/kit';
import type { SharedEntry, WorldShare } from '../api/worlds';

function SharedEntryRow({
  entry,
  depth,
  onSelect,
}: {
  entry: SharedEntry;
  depth: number;
  onSelect: (id: string) => void;
}) {
  const editable = entry.permission === 'edit' || entry.permission === 'write';
  return (
    <button
      type="button"
      className="flex w-full items-center gap-1.5 rounded px-1.5 py-1 text-left text-[12px] hover:bg-white/5"
      style={{ paddingLeft: 6 + depth * 14, color: palette.body }}
      onClick={() => onSelect(entry.id)}
    >
      <FileText size={13} aria-hidden style={{ color: palette.muted }} />
      <span className="min-w-0 flex-1 truncate">{entry.title || 'Untitled'}</span>
      {editable ? (
        <Pencil size={11} aria-label="Editable" style={{ color: palette.green }} />
      ) : (
        <Eye size={11} aria-label="Read-only" style={{ color: palette.muted }} />
      )}
    </button>
  );
}

export function SharedSection({ shares, onSelect }: { shares: readonly WorldShare[]; onSelect: (id: string) => void }) {
  const [open, setOpen] = useState<ReadonlySet<string>>(new Set());
  const toggle = (id: string) =>
    setOpen((current) => {
      const next = new Set(current);
      if (!next.delete(id)) next.add(id);
      return next;
    });
  return (
    <div>
      {shares.map((share) => (
        <div key={share.worldId} className="mb-1">
          <p className="px-1.5 py-1 text-[11px] font-semibold" style={{ color: palette.secondary }}>
            {share.partner}
          </p>
          {share.folders.map((folder) => (
            <div key={folder.id}>
              <button
                type="button"
                aria-expanded={open.has(folder.id)}
                className="flex w-full items-center gap-1.5 rounded px-1.5 py-1 text-left text-[12px] hover:bg-white/5"
                style={{ paddingLeft: 20, color: palette.body }}
                onClick={() => toggle(folder.id)}
              >
                <FolderIcon size={13} aria-hidden style={{ color: palette.brainBlue }} />
                <span className="min-w-0 flex-1 truncate">{folder.name}</span>
                <span className="text-[10px]" style={{ color: palette.muted }}>
                  {folder.entries.length}
                </span>
              </button>
              {open.has(folder.id) &&
                (folder.entries.length === 0 ? (
                  <p className="py-1 pl-[48px] text-[11px] italic" style={{ color: palette.muted }}>
                    Empty folder
                  </p>
                ) : (
                  folder.entries.map((entry) => (
                    <SharedEntryRow key={entry.id} entry={entry} depth={3} onSelect={onSelect} />
                  ))
                ))}
            </div>
          ))}
          {share.entries.map((entry) => (
            <SharedEntryRow key={entry.id} entry={entry} depth={1} onSelect={onSelect} />
          ))}
        </div>
      ))}
    </div>
  );
}
