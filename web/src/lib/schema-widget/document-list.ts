// The document list's items: the newest knowledge documents, plus files the
// user uploaded or picked, kept per tenant in page storage with the ids the
// user removed. Opening, uploading and picking items live here too.
import { api } from '../cloud/api';
import type { Clock } from '../clock';
import { openFileDialog } from '../native/dialog';
import { readFile } from '../native/local-fs';
import { isDesktopShell } from '../native/native-call';
import { openFileNatively } from '../native/workspace';
import { requestNavigation } from '../page/navigate';
import { pageStorage, USER_KEY } from '../page/page-storage';
import { useSwarmStore } from '../../stores/swarm-store';

export interface DocumentItem {
  readonly id: string;
  readonly title: string;
  /** "knowledge" for documents; anything else is kept in storage. */
  readonly source: string;
  readonly entry_type?: string;
  readonly local_path?: string;
}

export const DOCUMENT_LIMIT = 30;
const KEY_PREFIX = 'olvy_knowledge_widget_';

const isObject = (value: unknown): value is Record<string, unknown> =>
  typeof value === 'object' && value !== null && !Array.isArray(value);
const text = (value: unknown): string | undefined => (typeof value === 'string' && value !== '' ? value : undefined);

function parsed(raw: string | null): unknown {
  if (raw === null) return null;
  try {
    return JSON.parse(raw);
  } catch {
    return null;
  }
}

/** The tenant's storage key: by the stored user's tenant, else the user, else "default". */
export function storageKey(): string {
  const user = parsed(pageStorage.get(USER_KEY));
  const owner = isObject(user) ? (text(user.tenant_id) ?? text(user.id)) : undefined;
  return `${KEY_PREFIX}${owner ?? 'default'}`;
}

export const dismissedKey = (key: string) => `${key}_dismissed`;

function itemOf(value: unknown): DocumentItem | null {
  if (!isObject(value) || text(value.id) === undefined) return null;
  return {
    id: String(value.id),
    title: text(value.title) ?? 'Untitled',
    source: text(value.source) ?? 'file',
    ...(text(value.entry_type) ? { entry_type: String(value.entry_type) } : {}),
    ...(text(value.local_path) ? { local_path: String(value.local_path) } : {}),
  };
}

export interface StoredList {
  readonly items: DocumentItem[];
  readonly dismissed: string[];
}

/** What storage holds for the tenant; anything unreadable is empty. */
export function readStored(key: string): StoredList {
  const items = parsed(pageStorage.get(key));
  const dismissed = parsed(pageStorage.get(dismissedKey(key)));
  return {
    items: Array.isArray(items) ? items.map(itemOf).filter((item) => item !== null) : [],
    dismissed: Array.isArray(dismissed) ? dismissed.filter((id): id is string => typeof id === 'string') : [],
  };
}

/** Stores the items that are not documents (those come from the cloud), and the dismissed ids. */
export function writeStored(key: string, items: readonly DocumentItem[], dismissed: readonly string[]): void {
  pageStorage.set(key, JSON.stringify(items.filter((item) => item.source !== 'knowledge')));
  pageStorage.set(dismissedKey(key), JSON.stringify(dismissed));
}

/** The newest documents as items; rejects when the cloud refused. */
export async function loadDocuments(): Promise<DocumentItem[]> {
  const answer = await api.knowledge.list({ limit: DOCUMENT_LIMIT, sort: 'newest' });
  if (!Array.isArray(answer)) return [];
  return answer.filter(isObject).flatMap((entry) =>
    text(entry.id) === undefined
      ? []
      : [
          {
            id: String(entry.id),
            title: text(entry.title) ?? 'Untitled',
            source: 'knowledge',
            entry_type: text(entry.entry_type) ?? 'document',
          },
        ],
  );
}

/** Stored items first, then the documents, without the dismissed ones; an id shows once. */
export function listed(
  stored: readonly DocumentItem[],
  documents: readonly DocumentItem[],
  dismissed: readonly string[],
) {
  const seen = new Set(dismissed);
  return [...stored, ...documents].filter((item) => !seen.has(item.id) && (seen.add(item.id), true));
}

/** An item put first, replacing one with the same id. */
export const putFirst = (items: readonly DocumentItem[], item: DocumentItem): DocumentItem[] => [
  item,
  ...items.filter((other) => other.id !== item.id),
];

/** A document opens in the knowledge view; a file with a local copy opens natively on the desktop. */
export function openItem(item: DocumentItem): void {
  if (item.source !== 'knowledge' && item.local_path !== undefined && isDesktopShell()) {
    void openFileNatively(item.local_path);
    return;
  }
  requestNavigation({ nav: `knowledge:${item.id}` });
}

export const canUpload = (): boolean => isDesktopShell();

export const UPLOAD_FILTERS = [
  { name: 'Documents', extensions: ['pdf', 'md', 'txt', 'docx', 'csv', 'xlsx'] },
  { name: 'Images', extensions: ['png', 'jpg', 'jpeg', 'gif', 'webp'] },
  { name: 'All Files', extensions: ['*'] },
];

/** A path's last part: the file name ("file" when empty). */
export const lastPart = (path: string) => path.split(/[\\/]/).pop() || 'file';

/**
 * Asks for files, reads and uploads each in turn, and tells `onItem` of each
 * upload as it lands; a failure ends the upload. Outside the desktop shell it
 * does nothing.
 */
export async function uploadFiles(onItem: (item: DocumentItem) => void): Promise<void> {
  if (!isDesktopShell()) return;
  try {
    const chosen = await openFileDialog({ multiple: true, filters: UPLOAD_FILTERS });
    const paths = chosen === null ? [] : Array.isArray(chosen) ? chosen : [chosen];
    for (const path of paths) {
      const name = lastPart(path);
      const bytes = await readFile(path);
      const answer = await api.files.upload(new File([bytes as BlobPart], name));
      const fields = isObject(answer) ? answer : {};
      onItem({
        id: text(fields.id) ?? name,
        title: text(fields.name) ?? name,
        source: 'file',
        local_path: path,
      });
    }
    if (paths.length > 0) useSwarmStore.getState().invalidateKnowledgeGraph();
  } catch (failure) {
    console.error('[knowledge-widget] Upload failed:', failure);
  }
}

/** An item from the content picker's answer: a knowledge entry, or else a file. */
export function pickedItem(reference: Readonly<Record<string, unknown>>, clock: Clock): DocumentItem {
  const title = text(reference.name) ?? 'Untitled';
  if (reference.source === 'knowledge' && text(reference.knowledge_entry_id) !== undefined) {
    return { id: String(reference.knowledge_entry_id), title, source: 'knowledge' };
  }
  return { id: `item-${clock.now()}`, title, source: 'file' };
}
