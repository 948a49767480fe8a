// How the sidebar orders and groups the knowledge base: entries, uploads and
// folders each in their own order, a folder's entries and uploads as one list,
// the search, and the counts of a folder row.
import type { Entry, Folder, Upload } from '../api/records';

/** A record without a place sorts after every placed one. */
const UNPLACED = 9999;
const place = (order: number | null) => order ?? UNPLACED;
const newestFirst = (a: string, b: string) => (a < b ? 1 : a > b ? -1 : 0);

export const sortEntries = (entries: readonly Entry[]): Entry[] =>
  [...entries].sort((a, b) => place(a.sort_order) - place(b.sort_order) || newestFirst(a.updated_at, b.updated_at));

export const sortUploads = (uploads: readonly Upload[]): Upload[] =>
  [...uploads].sort((a, b) => place(a.sort_order) - place(b.sort_order) || newestFirst(a.created_at, b.created_at));

/** The folders directly under `parentId` (null: the top level), by place. */
export const childFolders = (folders: readonly Folder[], parentId: string | null): Folder[] =>
  folders
    .filter((folder) => folder.parent_folder_id === parentId)
    .sort((a, b) => place(a.sort_order) - place(b.sort_order));

export type Item =
  { readonly kind: 'entry'; readonly entry: Entry } | { readonly kind: 'upload'; readonly upload: Upload };

export const itemId = (item: Item) => (item.kind === 'entry' ? item.entry.id : item.upload.id);
const itemOrder = (item: Item) => (item.kind === 'entry' ? item.entry.sort_order : item.upload.sort_order);

/** A folder's entries and uploads as one list by place; ties keep entries first, each in its own order. */
export function folderItems(entries: readonly Entry[], uploads: readonly Upload[], folderId: string): Item[] {
  const items: Item[] = [
    ...sortEntries(entries.filter((entry) => entry.folder_id === folderId)).map((entry) => ({
      kind: 'entry' as const,
      entry,
    })),
    ...sortUploads(uploads.filter((upload) => upload.knowledge_folder_id === folderId)).map((upload) => ({
      kind: 'upload' as const,
      upload,
    })),
  ];
  // A stable sort keeps the order above among equal places.
  return items.sort((a, b) => place(itemOrder(a)) - place(itemOrder(b)));
}

/** Entries without a folder, or whose folder no longer exists. */
export function unfiledEntries(entries: readonly Entry[], folders: readonly Folder[]): Entry[] {
  const known = new Set(folders.map((folder) => folder.id));
  return sortEntries(entries.filter((entry) => entry.folder_id === null || !known.has(entry.folder_id)));
}

export const looseUploads = (uploads: readonly Upload[]): Upload[] =>
  sortUploads(uploads.filter((upload) => upload.knowledge_folder_id === null));

/** Title or any tag, case-insensitively; an empty search keeps everything. */
export function matchEntries(entries: readonly Entry[], search: string): Entry[] {
  const needle = search.trim().toLowerCase();
  if (needle === '') return [...entries];
  return entries.filter(
    (entry) =>
      entry.title.toLowerCase().includes(needle) || entry.tags.some((tag) => tag.toLowerCase().includes(needle)),
  );
}

export function matchUploads(uploads: readonly Upload[], search: string): Upload[] {
  const needle = search.trim().toLowerCase();
  if (needle === '') return [...uploads];
  return uploads.filter((upload) => upload.name.toLowerCase().includes(needle));
}

export interface FolderCounts {
  readonly entries: number;
  readonly uploads: number;
  readonly folders: number;
}

export const folderCounts = (
  folder: Folder,
  entries: readonly Entry[],
  uploads: readonly Upload[],
  folders: readonly Folder[],
): FolderCounts => ({
  entries: entries.filter((entry) => entry.folder_id === folder.id).length,
  uploads: uploads.filter((upload) => upload.knowledge_folder_id === folder.id).length,
  folders: folders.filter((child) => child.parent_folder_id === folder.id).length,
});

/** `id` is `ancestorId` or lies somewhere below it. */
export function isWithin(folders: readonly Folder[], id: string | null, ancestorId: string): boolean {
  const byId = new Map(folders.map((folder) => [folder.id, folder]));
  const seen = new Set<string>();
  for (let at = id; at !== null && !seen.has(at); at = byId.get(at)?.parent_folder_id ?? null) {
    if (at === ancestorId) return true;
    seen.add(at);
  }
  return false;
}
