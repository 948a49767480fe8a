// The picks of a drop: dropped folders are walked for their files, keeping the
// folder names as each file's path; a drop that is not all file-system entries
// is taken as its plain file list.
import { isIgnoredName, picksOf, type Pick } from './picks';

/** The parts of a drop this reads; a page drop event's `dataTransfer` has them. */
export interface DropData {
  readonly items?: ArrayLike<{ webkitGetAsEntry?: () => FileSystemEntry | null }> | null;
  readonly files: ArrayLike<File>;
}

const isDirectory = (entry: FileSystemEntry): entry is FileSystemDirectoryEntry => entry.isDirectory;
const isFile = (entry: FileSystemEntry): entry is FileSystemFileEntry => entry.isFile;

const fileOf = (entry: FileSystemFileEntry) => new Promise<File>((resolve, reject) => entry.file(resolve, reject));

/** Every entry of a folder: a reader hands them out in batches until an empty one. */
async function entriesOf(directory: FileSystemDirectoryEntry): Promise<FileSystemEntry[]> {
  const reader = directory.createReader();
  const all: FileSystemEntry[] = [];
  for (;;) {
    const batch = await new Promise<FileSystemEntry[]>((resolve, reject) => reader.readEntries(resolve, reject));
    if (batch.length === 0) return all;
    all.push(...batch);
  }
}

async function walk(entry: FileSystemEntry, path: readonly string[], into: Pick[]): Promise<void> {
  if (isIgnoredName(entry.name)) return;
  try {
    if (isFile(entry)) {
      into.push({ file: await fileOf(entry), path });
    } else if (isDirectory(entry)) {
      for (const child of await entriesOf(entry)) await walk(child, [...path, entry.name], into);
    }
  } catch (error) {
    // One unreadable file or folder does not keep the rest of the drop back.
    console.warn('[uploads] a dropped item could not be read:', error);
  }
}

/**
 * The drop's picks. The entries are taken at once, while the drop event still
 * holds them; the walk that follows may take a while on a large folder.
 */
export async function readDroppedItems(drop: DropData): Promise<Pick[]> {
  const items = Array.from(drop.items ?? []);
  const entries = items.map((item) => item.webkitGetAsEntry?.() ?? null);
  if (items.length === 0 || entries.some((entry) => entry === null)) return picksOf(drop.files);
  const picks: Pick[] = [];
  for (const entry of entries as FileSystemEntry[]) await walk(entry, [], picks);
  return picks;
}
