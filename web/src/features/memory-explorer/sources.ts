// The explorer's three lists, read together and kept for 30 s; a change to
// the knowledge (`knowledgeVersion`) asks for all three again while the old
// answers stay on screen.
import { keepPreviousData, useQuery } from '@tanstack/react-query';
import { api } from '../../lib/cloud/api';
import { useSwarmStore } from '../../stores/swarm-store';
import type { EntryRecord, FileRecord, FolderRecord } from './tree';

export const FILE_LIMIT = 500;
export const ENTRY_LIMIT = 1_000;
export const FRESH_MS = 30_000;

type Fields = Readonly<Record<string, unknown>>;
const isFields = (value: unknown): value is Fields =>
  typeof value === 'object' && value !== null && !Array.isArray(value);
const text = (value: unknown): string | null => (typeof value === 'string' && value !== '' ? value : null);
const count = (value: unknown): number | null => (typeof value === 'number' && Number.isFinite(value) ? value : null);

function listOf<T>(answer: unknown, read: (fields: Fields & { id: string }) => T): T[] {
  if (!Array.isArray(answer)) throw new Error('The list answer was not a list.');
  return answer
    .filter(
      (value): value is Fields & { id: string } => isFields(value) && typeof value.id === 'string' && value.id !== '',
    )
    .map(read);
}

export const readFolders = (answer: unknown): FolderRecord[] =>
  listOf(answer, (v) => ({
    id: v.id,
    name: text(v.name) ?? 'Untitled',
    color: text(v.color),
    parent_folder_id: text(v.parent_folder_id),
    sort_order: count(v.sort_order),
  }));

export const readFiles = (answer: unknown): FileRecord[] =>
  listOf(answer, (v) => ({
    id: v.id,
    name: text(v.name) ?? 'Untitled',
    mime_type: text(v.mime_type),
    size_bytes: count(v.size_bytes),
    created_at: text(v.created_at),
    source: text(v.source),
    knowledge_folder_id: text(v.knowledge_folder_id),
    sort_order: count(v.sort_order),
  }));

export const readEntries = (answer: unknown): EntryRecord[] =>
  listOf(answer, (v) => ({
    id: v.id,
    title: text(v.title),
    word_count: count(v.word_count),
    created_at: text(v.created_at),
    updated_at: text(v.updated_at),
    folder_id: text(v.folder_id),
    entry_type: text(v.entry_type),
    archived: v.archived === true,
    sort_order: count(v.sort_order),
  }));

export interface ExplorerSources {
  readonly folders: readonly FolderRecord[] | undefined;
  readonly files: readonly FileRecord[] | undefined;
  readonly entries: readonly EntryRecord[] | undefined;
  readonly failed: boolean;
  readonly refetch: () => void;
}

export function useExplorerSources(): ExplorerSources {
  const version = useSwarmStore((state) => state.knowledgeVersion);
  const shared = { staleTime: FRESH_MS, placeholderData: keepPreviousData } as const;
  const folders = useQuery({
    ...shared,
    queryKey: ['memory-explorer', 'folders', version],
    queryFn: async () => readFolders(await api.knowledge.listFolders()),
  });
  const files = useQuery({
    ...shared,
    queryKey: ['memory-explorer', 'files', version],
    queryFn: async () => readFiles(await api.files.list({ limit: FILE_LIMIT })),
  });
  const entries = useQuery({
    ...shared,
    queryKey: ['memory-explorer', 'entries', version],
    queryFn: async () => readEntries(await api.knowledge.list({ limit: ENTRY_LIMIT })),
  });
  return {
    folders: folders.data,
    files: files.data,
    entries: entries.data,
    failed: folders.isError || files.isError || entries.isError,
    refetch: () => {
      void folders.refetch();
      void files.refetch();
      void entries.refetch();
    },
  };
}
