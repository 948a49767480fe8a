// Uploaded files: their records, their bytes (kept as a document beside the
// record), the knowledge folder and place they are filed under, and the
// address their content is read from.
import { objectBody, ok, refuse } from '../http';
import type { StoredRecord, TenantStore } from '../store';
import { callerOf, type CallContext, type HandlerTable } from './types';

const FILES = '/files';
const FOLDERS = '/knowledge/folders';
/** Fields a file's update may change; the rest are the cloud's own. */
const UPDATABLE = ['name', 'sort_order', 'tags', 'description'] as const;

interface StoredBytes {
  readonly mime_type: string;
  readonly base64: string;
}

const bytesPath = (fileId: string) => `${FILES}/${encodeURIComponent(fileId)}/content`;

export function formFile(call: CallContext, field: string): File {
  const value = call.form?.get(field);
  return value instanceof File ? value : refuse(400, `The form field ${field} must hold a file.`);
}

const storeOf = (call: CallContext) => call.standin.store(callerOf(call).tenant.id);

function fileRecord(store: TenantStore, fileId: string): StoredRecord {
  return store.get(FILES, fileId) ?? refuse(404, 'No such file.');
}

/** Text the page can show inline: text types and the structured formats written as text. */
const isText = (mime: string) => mime.startsWith('text/') || /markdown|json|yaml|xml/.test(mime);

async function upload(call: CallContext) {
  const file = formFile(call, 'file');
  const refusal = call.standin.nextUploadAnswer;
  if (refusal) {
    call.standin.nextUploadAnswer = null;
    return refusal.detail === undefined ? { status: refusal.status } : ok({ detail: refusal.detail }, refusal.status);
  }
  const store = storeOf(call);
  const regionId = call.form?.get('region_id');
  const tags = call.form?.get('tags');
  const localPath = call.form?.get('local_path');
  const mime = file.type || 'application/octet-stream';
  const record = store.create(FILES, {
    name: file.name || 'upload',
    mime_type: mime,
    size_bytes: file.size,
    source: 'uploaded',
    sort_order: store.list(FILES).length,
    knowledge_folder_id: null,
    ...(typeof regionId === 'string' ? { region_id: regionId } : {}),
    ...(typeof tags === 'string' ? { tags: tags.split(',').filter(Boolean) } : {}),
    ...(typeof localPath === 'string' ? { local_path: localPath } : {}),
  });
  const base64 = Buffer.from(await file.arrayBuffer()).toString('base64');
  store.setDocument(bytesPath(record.id), { mime_type: mime, base64 } satisfies StoredBytes);
  return ok(record, 201);
}

/** Newest first, like the cloud; `source` filters and `limit` caps. */
function list(call: CallContext) {
  const source = call.query.get('source');
  const limit = Number.parseInt(call.query.get('limit') ?? '', 10);
  const files = storeOf(call)
    .list(FILES)
    .filter((file) => source === null || file.source === source)
    .sort((a, b) => String(b.created_at).localeCompare(String(a.created_at)));
  return ok(limit > 0 ? files.slice(0, limit) : files);
}

function update(call: CallContext) {
  const store = storeOf(call);
  const record = fileRecord(store, call.params.fileId ?? '');
  const body = objectBody(call.body);
  if ('name' in body && (typeof body.name !== 'string' || body.name.trim() === '')) {
    refuse(400, 'The field name must be a non-empty text.');
  }
  if ('sort_order' in body && typeof body.sort_order !== 'number')
    refuse(400, 'The field sort_order must be a number.');
  for (const field of UPDATABLE) if (field in body) record[field] = body[field];
  store.touch(record);
  return ok(record);
}

function moveToFolder(call: CallContext) {
  const store = storeOf(call);
  const record = fileRecord(store, call.params.fileId ?? '');
  const folderId = objectBody(call.body).folder_id;
  if (folderId !== null && typeof folderId !== 'string')
    refuse(400, 'The field folder_id must be a folder id or null.');
  if (typeof folderId === 'string' && !store.get(FOLDERS, folderId)) refuse(404, 'No such folder.');
  record.knowledge_folder_id = folderId;
  store.touch(record);
  return ok(record);
}

function contentUrl(call: CallContext) {
  const store = storeOf(call);
  const fileId = call.params.fileId ?? '';
  const record = fileRecord(store, fileId);
  const stored = store.document(bytesPath(fileId)) as StoredBytes | undefined;
  const mime = stored?.mime_type ?? String(record.mime_type ?? 'application/octet-stream');
  // A data address needs no second route and never expires; the answer still names an expiry.
  const expires = new Date(call.standin.now() + 3_600_000).toISOString();
  const answer: Record<string, unknown> = {
    download_url: `data:${mime};base64,${stored?.base64 ?? ''}`,
    expires_at: expires,
  };
  if (isText(mime)) {
    answer.content = Buffer.from(stored?.base64 ?? '', 'base64').toString('utf8');
    answer.name = record.name;
  }
  return ok(answer);
}

function saveContent(call: CallContext) {
  const store = storeOf(call);
  const fileId = call.params.fileId ?? '';
  const record = fileRecord(store, fileId);
  const content = objectBody(call.body).content;
  if (typeof content !== 'string') refuse(400, 'The field content must be text.');
  const bytes = Buffer.from(content, 'utf8');
  store.setDocument(bytesPath(fileId), {
    mime_type: String(record.mime_type ?? 'text/plain'),
    base64: bytes.toString('base64'),
  } satisfies StoredBytes);
  record.size_bytes = bytes.length;
  store.touch(record);
  return ok(record);
}

export const fileHandlers: HandlerTable = {
  'files.list': { handle: list },
  'files.upload': { handle: upload },
  'files.update': { handle: update },
  'files.moveToFolder': { handle: moveToFolder },
  'files.getContentUrl': { handle: contentUrl },
  'files.saveContent': { handle: saveContent },
};
