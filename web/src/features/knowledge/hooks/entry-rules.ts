// The rules of the entry view: what it reports as the assistant's focus, the
// word count it sends, the tags it keeps and the disk copy it writes.
import { folderPathOf, frontMatterOf } from '../../../lib/knowledge-mirror/derive';
import type { Entry, Folder } from '../api/records';

export type EntryMode = 'reading' | 'editing';

/** `Document: "<title>" (id=<id>)`, with " — reading" or " — editing" after the title once a mode is known. */
export function focusPath(title: string, id: string, mode?: EntryMode): string {
  const shown = title === '' ? 'Untitled' : title;
  return `Document: "${shown}"${mode ? ` — ${mode}` : ''} (id=${id})`;
}

/** Runs of non-white-space. */
export const wordCount = (content: string) => content.match(/\S+/g)?.length ?? 0;

/** The tags with `raw` added, trimmed and lower-cased; null when there is nothing to add. */
export function withTag(tags: readonly string[], raw: string): string[] | null {
  const tag = raw.trim().toLowerCase();
  if (tag === '' || tags.some((each) => each.toLowerCase() === tag)) return null;
  return [...tags, tag];
}

/**
 * The disk copy's write: the folder path is the folder's whole chain from the
 * top (the mirror's rule), so a nested entry's file stays where the mirror keeps it.
 */
export function diskWrite(entry: Entry, folders: readonly Folder[]) {
  const folderPath = entry.folder_id === null ? '' : folderPathOf(entry.folder_id, folders);
  return {
    title: entry.title,
    content: entry.content,
    // Without the folder list, the cloud's own name of the folder is the best guess.
    folderPath: folderPath === '' && entry.folder_id !== null ? (entry.folder_name ?? '') : folderPath,
    frontmatterJson: JSON.stringify(frontMatterOf(entry)),
  };
}
