// What a drop in the sidebar means: which band of a row the pointer is in, and
// the moves and orders a drop asks of the cloud. Pure; the sidebar sends them.
import type { Entry, Folder, Upload } from '../api/records';
import { childFolders, folderItems, isWithin, itemId, looseUploads, unfiledEntries, type Item } from './tree';

export type Band = 'before' | 'into' | 'after';

/** A folder row: its top and bottom 28 % place beside it, the middle files into it. */
export function folderBand(offset: number, height: number): Band {
  const share = height > 0 ? offset / height : 0.5;
  if (share < 0.28) return 'before';
  if (share > 0.72) return 'after';
  return 'into';
}

/** An entry or upload row: the upper half places before it. */
export const itemBand = (offset: number, height: number): 'before' | 'after' =>
  offset < height / 2 ? 'before' : 'after';

export const SELF_NEST_TEXT = "Can't move a folder into its own subfolder.";

export type FolderPlan =
  | { readonly kind: 'nothing' }
  | { readonly kind: 'refused'; readonly text: string }
  | {
      readonly kind: 'move';
      readonly folderId: string;
      /** The new parent; undefined: the parent stays. */
      readonly parent?: string | null;
      /** The new siblings' order, when the folder takes a place among them. */
      readonly order?: readonly string[];
    };

/** `target` null: dropped on no folder row. */
export function planFolderDrop(
  folders: readonly Folder[],
  draggedId: string,
  target: { readonly folderId: string; readonly band: Band } | null,
): FolderPlan {
  const dragged = folders.find((folder) => folder.id === draggedId);
  if (!dragged) return { kind: 'nothing' };
  if (target === null) {
    return dragged.parent_folder_id === null
      ? { kind: 'nothing' }
      : { kind: 'move', folderId: draggedId, parent: null };
  }
  if (target.folderId === draggedId && target.band !== 'into') return { kind: 'nothing' };
  const goal = folders.find((folder) => folder.id === target.folderId);
  if (!goal) return { kind: 'nothing' };
  const parent = target.band === 'into' ? goal.id : goal.parent_folder_id;
  if (parent !== null && isWithin(folders, parent, draggedId)) return { kind: 'refused', text: SELF_NEST_TEXT };
  const parentChange = parent !== dragged.parent_folder_id ? { parent } : {};
  if (target.band === 'into') {
    return 'parent' in parentChange ? { kind: 'move', folderId: draggedId, ...parentChange } : { kind: 'nothing' };
  }
  const siblings = childFolders(folders, parent)
    .map((folder) => folder.id)
    .filter((id) => id !== draggedId);
  const at = siblings.indexOf(goal.id) + (target.band === 'after' ? 1 : 0);
  siblings.splice(at, 0, draggedId);
  return { kind: 'move', folderId: draggedId, ...parentChange, order: siblings };
}

export interface ItemRef {
  readonly kind: 'entry' | 'upload';
  readonly id: string;
}

export interface ItemPlan {
  /** The folder the dragged item goes to; null for none. */
  readonly folderId: string | null;
  /** The item is in another folder now. */
  readonly moves: boolean;
  /** The entries of the list the item lands in, in their new order; empty when there are none. */
  readonly entryOrder: readonly string[];
  /** The uploads whose place in that list changed, with their new place. */
  readonly uploadPlaces: ReadonlyArray<{ readonly id: string; readonly sort_order: number }>;
}

interface Records {
  readonly entries: readonly Entry[];
  readonly uploads: readonly Upload[];
  readonly folders: readonly Folder[];
}

function folderOfItem({ entries, uploads, folders }: Records, ref: ItemRef): string | null | undefined {
  if (ref.kind === 'upload') return uploads.find((upload) => upload.id === ref.id)?.knowledge_folder_id;
  const entry = entries.find((each) => each.id === ref.id);
  if (!entry) return undefined;
  // An entry whose folder is gone shows as unfiled, so it counts as having none.
  return entry.folder_id !== null && folders.some((folder) => folder.id === entry.folder_id) ? entry.folder_id : null;
}

/** The list shown around a row: its folder's, else its section's (Unfiled or Uploads). */
function listAround(records: Records, target: ItemRef, folderId: string | null): Item[] {
  if (folderId !== null) return folderItems(records.entries, records.uploads, folderId);
  return target.kind === 'entry'
    ? unfiledEntries(records.entries, records.folders).map((entry) => ({ kind: 'entry', entry }))
    : looseUploads(records.uploads).map((upload) => ({ kind: 'upload', upload }));
}

/** An entry or upload dropped on another's row: into that row's folder, before or after it. Null: no change. */
export function planItemDrop(
  records: Records,
  dragged: ItemRef,
  target: ItemRef,
  band: 'before' | 'after',
): ItemPlan | null {
  if (dragged.id === target.id) return null;
  const from = folderOfItem(records, dragged);
  const folderId = folderOfItem(records, target);
  if (from === undefined || folderId === undefined) return null;
  const item = findItem(records, dragged);
  if (!item) return null;
  const list = listAround(records, target, folderId).filter((each) => itemId(each) !== dragged.id);
  const at = list.findIndex((each) => itemId(each) === target.id) + (band === 'after' ? 1 : 0);
  list.splice(at, 0, item);
  return {
    folderId,
    moves: from !== folderId,
    entryOrder: list.flatMap((each) => (each.kind === 'entry' ? [each.entry.id] : [])),
    uploadPlaces: list.flatMap((each, index) =>
      each.kind === 'upload' && each.upload.sort_order !== index ? [{ id: each.upload.id, sort_order: index }] : [],
    ),
  };
}

function findItem({ entries, uploads }: Records, ref: ItemRef): Item | null {
  if (ref.kind === 'entry') {
    const entry = entries.find((each) => each.id === ref.id);
    return entry ? { kind: 'entry', entry } : null;
  }
  const upload = uploads.find((each) => each.id === ref.id);
  return upload ? { kind: 'upload', upload } : null;
}
