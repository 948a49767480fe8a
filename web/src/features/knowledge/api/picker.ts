// What the content picker offers: up to 200 entries, the folders and up to
// 200 uploads. Only the entries must come; folders or uploads that cannot be
// read count as none.
import { queryOptions, useQuery } from '@tanstack/react-query';
import { api } from '../../../lib/cloud/api';
import { knowledgeKeys } from './keys';
import { listOf, toEntry, toFolder, toUpload, type Entry, type Folder, type Upload } from './records';
import { UPLOAD_LIMIT } from './tree';

export const PICKER_ENTRY_LIMIT = 200;

export interface PickerLists {
  readonly entries: readonly Entry[];
  readonly folders: readonly Folder[];
  readonly uploads: readonly Upload[];
}

const orNone = <T>(read: Promise<T[] | null>): Promise<T[]> => read.then((items) => items ?? []).catch(() => []);

export async function fetchPickerLists(): Promise<PickerLists> {
  const [entries, folders, uploads] = await Promise.all([
    api.knowledge.list({ limit: PICKER_ENTRY_LIMIT }).then((answer) => listOf(answer, toEntry) ?? []),
    orNone(api.knowledge.listFolders().then((answer) => listOf(answer, toFolder))),
    orNone(api.files.list({ source: 'uploaded', limit: UPLOAD_LIMIT }).then((answer) => listOf(answer, toUpload))),
  ]);
  return { entries, folders, uploads };
}

export const pickerQuery = () =>
  queryOptions({ queryKey: knowledgeKeys.picker, queryFn: fetchPickerLists, staleTime: 0, retry: false });

export const usePickerLists = (open: boolean) => useQuery({ ...pickerQuery(), enabled: open });
