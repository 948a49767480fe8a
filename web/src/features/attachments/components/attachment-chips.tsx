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
          className="flex max-w-full min-w-0 flex-col rounded-md px-2 py-1 text-[11px]"
          style={{ color: colour(entry), border: `1px solid ${colour(entry)}` }}
          data-state={entry.error ? 'error' : entry.uploading ? 'uploading' : 'ready'}
        >
          <div className="flex items-center gap-1.5">
            {/* The name keeps its width; an error goes on its own line below rather than squeeze it. */}
            <span className="max-w-[120px] shrink-0 truncate" title={entry.name} data-chip-name>
              {entry.name}
            </span>
            {!entry.error && <span>{status(entry)}</span>}
            {!entry.uploading && (
              <button
                type="button"
                aria-label={`Remove ${entry.name}`}
                className="ml-auto cursor-pointer"
                onClick={() => onRemove(entry.id)}
              >
                <X size={12} aria-hidden="true" />
              </button>
            )}
          </div>
          {entry.error && (
            <span className="truncate" title={entry.error} data-chip-error>
              {entry.error}
            </span>
          )}
        </li>
      ))}
    </ul>
  );
}
