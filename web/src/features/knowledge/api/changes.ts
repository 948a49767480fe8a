// The cloud calls that change the knowledge base, each answering what the
// views keep (a checked record) or nothing.
import { api } from '../../../lib/cloud/api';
import { toEntry, toFolder, toUpload, type Entry, type Folder, type Upload } from './records';

function checked<T>(value: T | null, what: string): T {
  if (value === null) throw new Error(`The cloud answered no ${what}.`);
  return value;
}

export const createDocument = async (): Promise<Entry> =>
  checked(toEntry(await api.knowledge.create({ title: 'Untitled', content: '', entry_type: 'note' })), 'document');

export const updateEntry = async (id: string, fields: Record<string, unknown>): Promise<Entry | null> =>
  toEntry(await api.knowledge.update(id, fields));

export const deleteEntry = (id: string) => api.knowledge.delete(id);

export const createFolder = async (): Promise<Folder> =>
  checked(toFolder(await api.knowledge.createFolder({ name: 'New Folder' })), 'folder');

export const updateFolder = (id: string, fields: { name?: string; color?: string; parent_folder_id?: string | null }) =>
  api.knowledge.updateFolder(id, fields);

export const deleteFolder = (id: string) => api.knowledge.deleteFolder(id);
export const reorderFolders = (ids: readonly string[]) => api.knowledge.reorderFolders(ids);
/** The body is the bare list of ids. */
export const fileEntries = (folderId: string, entryIds: readonly string[]) =>
  api.knowledge.moveToFolder(folderId, entryIds);
export const unfileEntry = (id: string) => api.knowledge.update(id, { folder_id: null });
export const reorderEntries = (ids: readonly string[]) => api.knowledge.reorder(ids);

export const moveUpload = (id: string, folderId: string | null) => api.files.moveToFolder(id, folderId);
export const placeUpload = (id: string, sortOrder: number) => api.files.update(id, { sort_order: sortOrder });
export const removeUpload = (id: string) => api.files.remove(id);
export const uploadFile = async (file: Blob): Promise<Upload | null> => toUpload(await api.files.upload(file));
export const uploadAddress = async (id: string) => (await api.files.getContentUrl(id)).url;

/** Tells the assistant which document the user is looking at; a failure matters to nobody. */
export function reportEntryFocus(id: string, path: string): void {
  api.activeContext.update({ focus_type: 'knowledge_entry', focus_id: id, focus_path: path }).catch(() => {});
}
