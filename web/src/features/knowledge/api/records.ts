// The knowledge records as the views read them. Every answer is checked: a
// record without an id counts as none, and a missing field takes its default.

export interface Entry {
  readonly id: string;
  readonly title: string;
  readonly content: string;
  readonly tags: readonly string[];
  readonly folder_id: string | null;
  readonly sort_order: number | null;
  readonly updated_at: string;
  readonly word_count: number | null;
  readonly version: number | null;
  readonly pinned: boolean;
  readonly created_by_agent_name: string | null;
  readonly wikilinks: readonly string[];
  readonly folder_name: string | null;
}

export const DEFAULT_FOLDER_COLOR = '#FF6D00';

export interface Folder {
  readonly id: string;
  readonly name: string;
  readonly parent_folder_id: string | null;
  readonly sort_order: number | null;
  readonly color: string;
}

export interface Upload {
  readonly id: string;
  readonly name: string;
  readonly mime_type: string;
  readonly size_bytes: number;
  readonly knowledge_folder_id: string | null;
  readonly sort_order: number | null;
  readonly created_at: string;
  readonly local_path: string | null;
}

type Fields = Readonly<Record<string, unknown>>;

const isFields = (value: unknown): value is Fields =>
  typeof value === 'object' && value !== null && !Array.isArray(value);
const text = (value: unknown, fallback = '') => (typeof value === 'string' ? value : fallback);
const textOrNull = (value: unknown) => (typeof value === 'string' && value !== '' ? value : null);
const numberOrNull = (value: unknown) => (typeof value === 'number' && Number.isFinite(value) ? value : null);
const texts = (value: unknown): string[] =>
  Array.isArray(value) ? value.filter((item): item is string => typeof item === 'string') : [];
const withId = (value: unknown): (Fields & { id: string }) | null =>
  isFields(value) && typeof value.id === 'string' && value.id !== '' ? (value as Fields & { id: string }) : null;

export function toEntry(value: unknown): Entry | null {
  const v = withId(value);
  if (!v) return null;
  return {
    id: v.id,
    title: text(v.title),
    content: text(v.content),
    tags: texts(v.tags),
    folder_id: textOrNull(v.folder_id),
    sort_order: numberOrNull(v.sort_order),
    updated_at: text(v.updated_at),
    word_count: numberOrNull(v.word_count),
    version: numberOrNull(v.version),
    pinned: v.pinned === true,
    created_by_agent_name: textOrNull(v.created_by_agent_name),
    wikilinks: texts(v.wikilinks),
    folder_name: textOrNull(v.folder_name),
  };
}

export function toFolder(value: unknown): Folder | null {
  const v = withId(value);
  if (!v) return null;
  return {
    id: v.id,
    name: text(v.name),
    parent_folder_id: textOrNull(v.parent_folder_id),
    sort_order: numberOrNull(v.sort_order),
    color: textOrNull(v.color) ?? DEFAULT_FOLDER_COLOR,
  };
}

export function toUpload(value: unknown): Upload | null {
  const v = withId(value);
  if (!v) return null;
  return {
    id: v.id,
    name: text(v.name, 'file'),
    mime_type: text(v.mime_type, 'application/octet-stream'),
    size_bytes: numberOrNull(v.size_bytes) ?? 0,
    knowledge_folder_id: textOrNull(v.knowledge_folder_id),
    sort_order: numberOrNull(v.sort_order),
    created_at: text(v.created_at),
    local_path: textOrNull(v.local_path),
  };
}

/** The records of a list answer; anything but a list is null. */
export function listOf<T>(answer: unknown, read: (value: unknown) => T | null): T[] | null {
  if (!Array.isArray(answer)) return null;
  return answer.map(read).filter((item): item is T => item !== null);
}

export { isFields, texts, text };
