// The cloud's knowledge entries, folders and skill packs as the mirror reads
// them, and the cloud calls it makes. Every answer is checked before use: a
// record without an id counts as none.
import { api } from '../cloud/api';

export interface KnowledgeEntry {
  readonly id: string;
  readonly title?: unknown;
  readonly content?: unknown;
  readonly folder_id?: unknown;
  readonly tags?: unknown;
  readonly pinned?: unknown;
  readonly created_by_agent_name?: unknown;
  readonly wikilinks?: unknown;
  readonly updated_at?: unknown;
}

export interface KnowledgeFolder {
  readonly id: string;
  readonly name: string;
  readonly parent_folder_id: string | null;
}

export interface SkillPack {
  readonly slug?: unknown;
  readonly name?: unknown;
  readonly description?: unknown;
  readonly instructions?: unknown;
  readonly documents?: unknown;
  readonly tools?: unknown;
}

export type Fields = Readonly<Record<string, unknown>>;

export const isFields = (value: unknown): value is Fields =>
  typeof value === 'object' && value !== null && !Array.isArray(value);

export const textOr = (value: unknown, fallback: string): string => (typeof value === 'string' ? value : fallback);

/** Text items of a list; anything else gives an empty list. */
export const textList = (value: unknown): string[] =>
  Array.isArray(value) ? value.filter((item): item is string => typeof item === 'string') : [];

const hasId = (value: unknown): value is Fields & { id: string } =>
  isFields(value) && typeof value.id === 'string' && value.id !== '';

export const asEntry = (value: unknown): KnowledgeEntry | null => (hasId(value) ? value : null);

export function asFolder(value: unknown): KnowledgeFolder | null {
  if (!hasId(value) || typeof value.name !== 'string') return null;
  const parent = value.parent_folder_id;
  return {
    id: value.id,
    name: value.name,
    parent_folder_id: typeof parent === 'string' && parent !== '' ? parent : null,
  };
}

const listOf = <T>(answer: unknown, read: (item: unknown) => T | null): T[] =>
  Array.isArray(answer) ? answer.map(read).filter((item): item is T => item !== null) : [];

/** The cap of the cloud's entry listing. */
export const ENTRY_LIST_LIMIT = 1_000;

export const fetchEntry = async (id: string) => asEntry(await api.knowledge.get(id));
export interface EntryListing {
  readonly entries: KnowledgeEntry[];
  /** The listing reached the cap: entries beyond it may exist. */
  readonly full: boolean;
}

/** Null when the cloud gave no list. */
export async function fetchEntries(): Promise<EntryListing | null> {
  const answer = await api.knowledge.list({ limit: ENTRY_LIST_LIMIT });
  if (!Array.isArray(answer)) return null;
  return { entries: listOf(answer, asEntry), full: answer.length >= ENTRY_LIST_LIMIT };
}
export async function fetchFolderList(): Promise<KnowledgeFolder[] | null> {
  const answer = await api.knowledge.listFolders();
  return Array.isArray(answer) ? listOf(answer, asFolder) : null;
}
export const createFolder = async (name: string, parentFolderId: string | null) =>
  asFolder(await api.knowledge.createFolder({ name, parent_folder_id: parentFolderId }));
export const createEntry = async (fields: Fields) => {
  const answer = await api.knowledge.create(fields);
  return isFields(answer) ? answer : null;
};
export const updateEntry = (id: string, content: string, title: string) => api.knowledge.update(id, { content, title });
export const deleteEntry = (id: string) => api.knowledge.delete(id);

export async function fetchSkillPacks(): Promise<SkillPack[]> {
  const answer = await api.skillPacks.list();
  return Array.isArray(answer) ? answer.filter(isFields) : [];
}
export async function fetchSkillPack(id: string): Promise<SkillPack | null> {
  const answer = await api.skillPacks.get(id);
  return isFields(answer) ? answer : null;
}
