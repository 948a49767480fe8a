// Knowledge entries and folders as the cloud keeps them: folders nest through
// `parent_folder_id`, a deleted folder's entries go to Unfiled (no folder),
// and every change is announced on the tenant stream as `knowledge_changed`,
// whoever made it.
import { noContent, objectBody, ok, refuse, textField } from '../http';
import { streamKey } from '../state';
import { page, type StoredRecord, type TenantStore } from '../store';
import { callerOf, type CallContext, type HandlerTable } from './types';

const ENTRIES = '/knowledge';
const FOLDERS = '/knowledge/folders';
/** Fields of a record that only the cloud sets. */
const FIXED_FIELDS = new Set(['id', 'created_at', 'updated_at', 'wikilinks']);

interface Scope {
  readonly store: TenantStore;
  announce(fields: Record<string, unknown>): void;
}

function scopeOf(call: CallContext): Scope {
  const { tenant } = callerOf(call);
  const key = streamKey(tenant.id, 'tenant');
  return {
    store: call.standin.store(tenant.id),
    announce: (fields) => void call.standin.hub.publish(key, 'knowledge_changed', fields),
  };
}

/** The names of the `[[links]]` in a text, each once, in order. */
export function wikilinksOf(content: string): string[] {
  const names = [...content.matchAll(/\[\[([^[\]|]+)(?:\|[^[\]]*)?\]\]/g)].map((match) => (match[1] ?? '').trim());
  return [...new Set(names.filter(Boolean))];
}

function folderOf(store: TenantStore, id: string): StoredRecord {
  return store.get(FOLDERS, id) ?? refuse(404, 'No such folder.');
}

function entryOf(store: TenantStore, id: string): StoredRecord {
  return store.get(ENTRIES, id) ?? refuse(404, 'No such knowledge entry.');
}

/** A folder id from a body: null for none, else a folder that exists. */
function folderIdField(store: TenantStore, value: unknown, field: string): string | null {
  if (value === null || value === undefined || value === '') return null;
  if (typeof value !== 'string') refuse(400, `The field ${field} must be a folder id or null.`);
  return folderOf(store, value).id;
}

const settable = (body: Record<string, unknown>) =>
  Object.fromEntries(Object.entries(body).filter(([key]) => !FIXED_FIELDS.has(key)));

const textList = (value: unknown, field: string): string[] => {
  if (value === undefined || value === null) return [];
  if (!Array.isArray(value) || value.some((item) => typeof item !== 'string')) {
    refuse(400, `The field ${field} must be a list of texts.`);
  }
  return value as string[];
};

/** The entries in stored order, or newest first with `sort=newest`, paged by `offset` and `limit`. */
function listEntries(call: CallContext) {
  const entries = scopeOf(call).store.list(ENTRIES);
  if (call.query.get('sort') === 'newest') {
    // Later-stored entries first among those made in the same millisecond; an entry without a time last.
    const made = (entry: StoredRecord) => (typeof entry.created_at === 'string' ? entry.created_at : '');
    entries.reverse().sort((a, b) => made(b).localeCompare(made(a)));
  }
  return ok(page(entries, call.query));
}

function createEntry(call: CallContext) {
  const { store, announce } = scopeOf(call);
  const body = objectBody(call.body);
  const title = textField(body, 'title');
  const content = typeof body.content === 'string' ? body.content : '';
  const entry = store.create(ENTRIES, {
    content,
    pinned: body.pinned === true,
    created_by_agent_name: typeof body.created_by_agent_name === 'string' ? body.created_by_agent_name : null,
    ...settable(body),
    title,
    tags: textList(body.tags, 'tags'),
    folder_id: folderIdField(store, body.folder_id, 'folder_id'),
    wikilinks: wikilinksOf(content),
  });
  announce({ action: 'created', entry_id: entry.id });
  return ok(entry, 201);
}

function updateEntry(call: CallContext) {
  const { store, announce } = scopeOf(call);
  const entry = entryOf(store, call.params.entryId ?? '');
  const body = objectBody(call.body);
  if ('title' in body) textField(body, 'title');
  if ('tags' in body) textList(body.tags, 'tags');
  const folderBefore = entry.folder_id ?? null;
  const folderAfter = 'folder_id' in body ? folderIdField(store, body.folder_id, 'folder_id') : folderBefore;
  Object.assign(entry, settable(body));
  entry.folder_id = folderAfter;
  if (typeof entry.content === 'string') entry.wikilinks = wikilinksOf(entry.content);
  store.touch(entry);
  const onlyMoved = folderAfter !== folderBefore && Object.keys(body).every((key) => key === 'folder_id');
  announce({ action: onlyMoved ? 'entry_moved' : 'updated', entry_id: entry.id });
  return ok(entry);
}

function deleteEntry(call: CallContext) {
  const { store, announce } = scopeOf(call);
  const entry = entryOf(store, call.params.entryId ?? '');
  store.remove(ENTRIES, entry.id);
  announce({ action: 'deleted', entry_id: entry.id });
  return noContent;
}

function createFolder(call: CallContext) {
  const { store, announce } = scopeOf(call);
  const body = objectBody(call.body);
  const name = textField(body, 'name');
  const parent = folderIdField(store, body.parent_folder_id, 'parent_folder_id');
  const folder = store.create(FOLDERS, {
    sort_order: store.list(FOLDERS).length,
    ...settable(body),
    name,
    parent_folder_id: parent,
  });
  announce({ action: 'folder_created', folder_name: name });
  return ok(folder, 201);
}

/** `id` and every folder below it. */
function subtree(store: TenantStore, id: string): Set<string> {
  const ids = new Set([id]);
  for (let grew = true; grew;) {
    grew = false;
    for (const folder of store.list(FOLDERS)) {
      if (!ids.has(folder.id) && typeof folder.parent_folder_id === 'string' && ids.has(folder.parent_folder_id)) {
        ids.add(folder.id);
        grew = true;
      }
    }
  }
  return ids;
}

const entriesIn = (store: TenantStore, folders: ReadonlySet<string>) =>
  store.list(ENTRIES).filter((entry) => typeof entry.folder_id === 'string' && folders.has(entry.folder_id));

function updateFolder(call: CallContext) {
  const { store, announce } = scopeOf(call);
  const folder = folderOf(store, call.params.folderId ?? '');
  const body = objectBody(call.body);
  const oldName = String(folder.name);
  const name = 'name' in body ? textField(body, 'name') : oldName;
  const oldParent = typeof folder.parent_folder_id === 'string' ? folder.parent_folder_id : null;
  let parent: string | null = oldParent;
  if ('parent_folder_id' in body) {
    parent = folderIdField(store, body.parent_folder_id, 'parent_folder_id');
    if (parent !== null && subtree(store, folder.id).has(parent)) refuse(409, "A folder can't go inside itself.");
  }
  Object.assign(folder, settable(body));
  folder.name = name;
  folder.parent_folder_id = parent;
  store.touch(folder);
  if (name !== oldName) announce({ action: 'folder_renamed', folder_name: name, old_name: oldName });
  if (parent !== oldParent) {
    const moved = entriesIn(store, subtree(store, folder.id)).map((entry) => entry.id);
    if (moved.length > 0) announce({ action: 'entries_moved', entry_ids: moved });
  }
  return ok(folder);
}

/** Its entries go to Unfiled and its folders up to its parent; both moves are announced. */
function deleteFolder(call: CallContext) {
  const { store, announce } = scopeOf(call);
  const folder = folderOf(store, call.params.folderId ?? '');
  const below = subtree(store, folder.id);
  const moved = entriesIn(store, below).map((entry) => entry.id);
  for (const entry of entriesIn(store, new Set([folder.id]))) {
    entry.folder_id = null;
    store.touch(entry);
  }
  for (const child of store.list(FOLDERS)) {
    if (child.parent_folder_id === folder.id) child.parent_folder_id = folder.parent_folder_id ?? null;
  }
  store.remove(FOLDERS, folder.id);
  announce({ action: 'folder_deleted', folder_name: folder.name });
  if (moved.length > 0) announce({ action: 'entries_moved', entry_ids: moved });
  return noContent;
}

/** The body is the bare list of entry ids. */
function moveEntries(call: CallContext) {
  const { store, announce } = scopeOf(call);
  const folder = folderOf(store, call.params.folderId ?? '');
  const ids = textList(call.body, 'body');
  const entries = ids.map((id) => entryOf(store, id));
  for (const entry of entries) {
    entry.folder_id = folder.id;
    store.touch(entry);
  }
  if (entries.length > 0) announce({ action: 'entries_moved', entry_ids: entries.map((entry) => entry.id) });
  return ok({ moved: entries.length });
}

/** Each listed record takes its place in the list as its `sort_order`; unknown ids refuse the whole list. */
function reorder(collection: string, field: string, what: string) {
  return (call: CallContext) => {
    const { store, announce } = scopeOf(call);
    const records = textList(objectBody(call.body)[field], field).map(
      (id) => store.get(collection, id) ?? refuse(404, `No such ${what}.`),
    );
    records.forEach((record, index) => {
      record.sort_order = index;
      store.touch(record);
    });
    announce({ action: 'reordered' });
    return ok({ ordered: records.length });
  };
}

export const knowledgeHandlers: HandlerTable = {
  'knowledge.list': { handle: listEntries },
  'knowledge.create': { handle: createEntry },
  'knowledge.update': { handle: updateEntry },
  'knowledge.delete': { handle: deleteEntry },
  'knowledge.createFolder': { handle: createFolder },
  'knowledge.updateFolder': { handle: updateFolder },
  'knowledge.deleteFolder': { handle: deleteFolder },
  'knowledge.moveToFolder': { handle: moveEntries },
  'knowledge.reorder': { handle: reorder(ENTRIES, 'entry_ids', 'knowledge entry') },
  'knowledge.reorderFolders': { handle: reorder(FOLDERS, 'folder_ids', 'folder') },
};
