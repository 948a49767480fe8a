// One chip per attached file: its name, then what became of it.
import { X } from 'lucide-react';
import { palette } from '../../../lib/kit';
import type { AttachmentEntry } from '../hooks/upload-flows';

function status(entry: AttachmentEntry): string {
  if (entry.error) return entry.error;
  if (entry.uploading) return 'uploading...';
  return `${Math.round(entry.size / 1024)}KB`;
}

function colour(entry: AttachmentEntry): string {
  if (entry.error) return palette.red;
  if (entry.uploading) return palette.ember;
  return palette.secondary;
}

export function AttachmentChips({
  entries,
  onRemove,
}: {
  readonly entries: readonly AttachmentEntry[];
  readonly onRemove: (id: string) => void;
}) {
  if (entries.length === 0) return null;
  return (
    <ul className="flex flex-wrap gap-1.5" aria-label="Attached files">
      {entries.map((entry) => (
        <li
          key={entry.id}
          className="flex max-w-full items-center gap-1.5 rounded-md px-2 py-1 text-[11px]"
          style={{ color: colour(entry), border: `1px solid ${colour(entry)}` }}
          data-state={entry.error ? 'error' : entry.uploading ? 'uploading' : 'ready'}
        >
          <span className="max-w-[120px] truncate" title={entry.name}>
            {entry.name}
          </span>
          <span>{status(entry)}</span>
          {!entry.uploading && (
            <button
              type="button"
              aria-label={`Remove ${entry.name}`}
              className="cursor-pointer"
              onClick={() => onRemove(entry.id)}
            >
              <X size={12} aria-hidden="true" />
            </button>
          )}
        </li>
      ))}
    </ul>
  );
}
