// What the content picker hands its caller, and how it groups what it offers.
import type { Entry, Folder, Upload } from '../api/records';
import { childFolders, sortEntries, sortUploads } from './tree';

export type PickedKind = 'knowledge' | 'image' | 'file';

export type PickedReference =
  | {
      readonly knowledge_entry_id: string;
      readonly name: string;
      readonly source: 'knowledge';
      readonly synced_to_cloud: true;
    }
  | {
      readonly file_id: string;
      readonly name: string;
      readonly mime_type: string;
      readonly size_bytes: number;
      readonly source: 'uploaded';
      readonly synced_to_cloud: true;
    };

export type PickHandler = (reference: PickedReference, kind: PickedKind) => void;

export const entryPick = (entry: Entry): [PickedReference, PickedKind] => [
  { knowledge_entry_id: entry.id, name: entry.title, source: 'knowledge', synced_to_cloud: true },
  'knowledge',
];

export const uploadPick = (upload: Upload): [PickedReference, PickedKind] => [
  {
    file_id: upload.id,
    name: upload.name,
    mime_type: upload.mime_type,
    size_bytes: upload.size_bytes,
    source: 'uploaded',
    synced_to_cloud: true,
  },
  upload.mime_type.startsWith('image/') ? 'image' : 'file',
];

export interface PickerGroup {
  readonly folder: Folder;
  readonly entries: readonly Entry[];
}

export interface PickerView {
  readonly groups: readonly PickerGroup[];
  /** Entries without a known folder. */
  readonly loose: readonly Entry[];
  /** "Unfiled" beside folders, "Documents" when there are none. */
  readonly looseHeading: 'Unfiled' | 'Documents';
  readonly uploads: readonly Upload[];
  readonly empty: boolean;
}

/** Folders in tree order (parents before their children); while searching, folders without a match go. */
export function pickerView(
  entries: readonly Entry[],
  folders: readonly Folder[],
  uploads: readonly Upload[],
  search: string,
): PickerView {
  const needle = search.trim().toLowerCase();
  const shown = sortEntries(entries.filter((entry) => entry.title.toLowerCase().includes(needle)));
  const ordered: Folder[] = [];
  const walk = (parent: string | null) => {
    for (const folder of childFolders(folders, parent)) {
      if (ordered.includes(folder)) continue;
      ordered.push(folder);
      walk(folder.id);
    }
  };
  walk(null);
  const groups = ordered
    .map((folder) => ({ folder, entries: shown.filter((entry) => entry.folder_id === folder.id) }))
    .filter((group) => needle === '' || group.entries.length > 0);
  const known = new Set(folders.map((folder) => folder.id));
  const loose = shown.filter((entry) => entry.folder_id === null || !known.has(entry.folder_id));
  const matchingUploads = sortUploads(uploads.filter((upload) => upload.name.toLowerCase().includes(needle)));
  return {
    groups,
    loose,
    looseHeading: folders.length > 0 ? 'Unfiled' : 'Documents',
    uploads: matchingUploads,
    empty: shown.length === 0 && matchingUploads.length === 0,
  };
}
