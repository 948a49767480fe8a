// The sidebar's lists: entries and folders read together, and the uploads.
import { queryOptions, useQuery } from '@tanstack/react-query';
import { api } from '../../../lib/cloud/api';
import { knowledgeKeys } from './keys';
import { listOf, toEntry, toFolder, toUpload, type Entry, type Folder, type Upload } from './records';

export const SIDEBAR_ENTRY_LIMIT = 1_000;
export const UPLOAD_LIMIT = 200;

export interface Tree {
  readonly entries: readonly Entry[];
  readonly folders: readonly Folder[];
}

/** Fails unless both lists came: a half answer would show documents without their folders. */
export async function fetchTree(): Promise<Tree> {
  const [entries, folders] = await Promise.all([
    api.knowledge.list({ limit: SIDEBAR_ENTRY_LIMIT }),
    api.knowledge.listFolders(),
  ]);
  const readEntries = listOf(entries, toEntry);
  const readFolders = listOf(folders, toFolder);
  if (!readEntries || !readFolders) throw new Error('The knowledge lists were not lists.');
  return { entries: readEntries, folders: readFolders };
}

export async function fetchUploads(): Promise<Upload[]> {
  const uploads = listOf(await api.files.list({ source: 'uploaded', limit: UPLOAD_LIMIT }), toUpload);
  if (!uploads) throw new Error('The uploads were not a list.');
  return uploads;
}

// Always asked again when shown: the sidebar is the place changes are made.
export const treeQuery = () => queryOptions({ queryKey: knowledgeKeys.tree, queryFn: fetchTree, staleTime: 0 });
export const uploadsQuery = () =>
  queryOptions({ queryKey: knowledgeKeys.uploads, queryFn: fetchUploads, staleTime: 0 });

export const useTree = () => useQuery(treeQuery());
export const useUploads = () => useQuery(uploadsQuery());

/** The folders alone, for the disk copy's folder chain; none when they cannot be read. */
export async function fetchFolders(): Promise<Folder[]> {
  try {
    return listOf(await api.knowledge.listFolders(), toFolder) ?? [];
  } catch {
    return [];
  }
}
