// The knowledge-entry and skill files in the workspace, and the report of the
// user's own edits of them. Folder and file paths are relative to the
// knowledge folder unless named `absPath`.
import { invokeNative, subscribe } from './native-call';

/** What the host read of one knowledge file. */
export interface KeFile {
  readonly id: string | null;
  readonly title: string;
  readonly content: string;
  readonly folder_path: string;
  readonly tags: readonly string[];
  readonly pinned: boolean;
  readonly created_by: string;
  readonly content_hash: string;
}

/** A knowledge file that carries an id: its modification time in Unix seconds and where it is. */
export interface KeDiskRecord {
  readonly mtime: number;
  readonly path: string;
  readonly rel_path: string;
}

/** One entry of a bulk write; `folder_path` as for `writeKeToDisk`. */
export interface KeFileEntry {
  readonly id: string;
  readonly title: string;
  readonly content: string;
  readonly folder_path: string;
  readonly tags: readonly string[];
  readonly pinned: boolean;
  readonly created_by: string;
  readonly wikilinks: readonly string[];
}

export interface KeFileChange {
  /** Relative to the knowledge folder. */
  readonly path: string;
  readonly abs_path: string;
  readonly action: string;
}

/** Writes (or replaces) an entry's file; answers the file's path. */
export const writeKeToDisk = (title: string, content: string, folderPath: string, frontmatterJson: string) =>
  invokeNative<string>('write_ke_to_disk', { title, content, folderPath, frontmatterJson });

/** Writes many entries with the watcher paused; answers how many were written. */
export const syncAllKesToDisk = (entries: readonly KeFileEntry[]) =>
  invokeNative<number>('sync_all_kes_to_disk', { entriesJson: JSON.stringify(entries) });

export const readKeFromDisk = (absPath: string) => invokeNative<KeFile>('read_ke_from_disk', { absPath });

/** Every knowledge file with an id, by id; also refreshes the host's id-to-path index. */
export const getKeDiskState = () => invokeNative<Record<string, KeDiskRecord>>('get_ke_disk_state');

export const getKeIdByPath = (absPath: string) => invokeNative<string | null>('get_ke_id_by_path', { absPath });

export const deleteKeById = (keId: string) => invokeNative<boolean>('delete_ke_by_id', { keId });

export const deleteKeFromDisk = (relPath: string) => invokeNative<boolean>('delete_ke_from_disk', { relPath });

export const ensureKeFolder = (folderPath: string) => invokeNative<void>('ensure_ke_folder', { folderPath });

export const renameKeFolder = (oldPath: string, newPath: string) =>
  invokeNative<void>('rename_ke_folder', { oldPath, newPath });

export const deleteKeFolder = (folderPath: string) => invokeNative<void>('delete_ke_folder', { folderPath });

/** `skillsJson`: every skill pack; folders of packs not in it are removed. */
export const syncAllSkillsToDisk = (skillsJson: string) =>
  invokeNative<number>('sync_all_skills_to_disk', { skillsJson });

export const syncSkillToDisk = (skillJson: string) => invokeNative<number>('sync_skill_to_disk', { skillJson });

export const deleteSkillFromDisk = (slug: string) => invokeNative<boolean>('delete_skill_from_disk', { slug });

/** The user's own edits of knowledge files (the host's writes are not reported). */
export const onKeFileChanged = subscribe<KeFileChange>('ke_file_changed');
