// The user's profile, file bytes, health and the update manifest.
import { noContent, objectBody, ok, refuse } from '../http';
import type { TenantStore } from '../store';
import { callerOf, type CallContext, type HandlerTable } from './types';

/** Fields of the user record that only the cloud itself changes. */
const FIXED_PROFILE_FIELDS = new Set(['id', 'email', 'email_verified', 'mfa_enabled', 'tenant_id', 'tenant_type']);

function updateProfile(call: CallContext) {
  const { user } = callerOf(call);
  for (const [key, value] of Object.entries(objectBody(call.body))) {
    if (!FIXED_PROFILE_FIELDS.has(key)) user.profile[key] = value;
  }
  return ok({ user: call.standin.publicUser(user) });
}

interface StoredBytes {
  readonly mime_type: string;
  readonly base64: string;
}

const bytesPath = (fileId: string) => `/files/${encodeURIComponent(fileId)}/content`;

function formFile(call: CallContext, field: string): File {
  const value = call.form?.get(field);
  return value instanceof File ? value : refuse(400, `The form field ${field} must hold a file.`);
}

async function upload(call: CallContext) {
  const { tenant } = callerOf(call);
  const file = formFile(call, 'file');
  const refusal = call.standin.nextUploadAnswer;
  if (refusal) {
    call.standin.nextUploadAnswer = null;
    return refusal.detail === undefined ? { status: refusal.status } : ok({ detail: refusal.detail }, refusal.status);
  }
  const store = call.standin.store(tenant.id);
  const regionId = call.form?.get('region_id');
  const tags = call.form?.get('tags');
  const localPath = call.form?.get('local_path');
  const mime = file.type || 'application/octet-stream';
  const record = store.create('/files', {
    name: file.name || 'upload',
    mime_type: mime,
    size_bytes: file.size,
    source: 'upload',
    ...(typeof regionId === 'string' ? { region_id: regionId } : {}),
    ...(typeof tags === 'string' ? { tags: tags.split(',').filter(Boolean) } : {}),
    ...(typeof localPath === 'string' ? { local_path: localPath } : {}),
  });
  const base64 = Buffer.from(await file.arrayBuffer()).toString('base64');
  store.setDocument(bytesPath(record.id), { mime_type: mime, base64 } satisfies StoredBytes);
  return ok(record, 201);
}

function fileRecord(store: TenantStore, fileId: string) {
  return store.get('/files', fileId) ?? refuse(404, 'No such file.');
}

function contentUrl(call: CallContext) {
  const { tenant } = callerOf(call);
  const store = call.standin.store(tenant.id);
  const fileId = call.params.fileId ?? '';
  const record = fileRecord(store, fileId);
  const stored = store.document(bytesPath(fileId)) as StoredBytes | undefined;
  const mime = stored?.mime_type ?? String(record.mime_type ?? 'application/octet-stream');
  // A data address needs no second route and never expires; the answer still names an expiry.
  const expires = new Date(call.standin.now() + 3_600_000).toISOString();
  return ok({ download_url: `data:${mime};base64,${stored?.base64 ?? ''}`, expires_at: expires });
}

function saveContent(call: CallContext) {
  const { tenant } = callerOf(call);
  const store = call.standin.store(tenant.id);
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

async function uploadImage(call: CallContext) {
  callerOf(call);
  const image = formFile(call, 'image');
  const base64 = Buffer.from(await image.arrayBuffer()).toString('base64');
  return ok({ url: `data:${image.type || 'application/octet-stream'};base64,${base64}` }, 201);
}

// Everything the tenant keeps, as one document.
function exportData(call: CallContext) {
  const { user, tenant } = callerOf(call);
  const store = call.standin.store(tenant.id);
  const conversations = store.list('/conversations').map((conversation) => ({
    ...conversation,
    messages: store.list(`/conversations/${conversation.id}/messages`),
  }));
  return ok({
    profile: call.standin.publicUser(user),
    conversations,
    knowledge: { folders: store.list('/knowledge/folders'), entries: store.list('/knowledge') },
  });
}

export const miscHandlers: HandlerTable = {
  'user.getProfile': { handle: (call) => ok({ user: call.standin.publicUser(callerOf(call).user) }) },
  'user.updateProfile': { handle: updateProfile },
  'user.exportData': { handle: exportData },
  'files.upload': { handle: upload },
  'files.getContentUrl': { handle: contentUrl },
  'files.saveContent': { handle: saveContent },
  'uploads.image': { handle: uploadImage },
  'memory.resetAll': {
    handle: (call) => {
      call.standin.store(callerOf(call).tenant.id).clear('/memory');
      return noContent;
    },
  },
  'system.health': { handle: () => ok({ status: 'ok' }) },
  'updates.latestManifest': { handle: ({ standin }) => ok(standin.updateManifest) },
  // The business modules set on the user through the control interface; none by default.
  'modules.manifest': {
    handle: (call) => {
      const modules = callerOf(call).user.profile.modules;
      return ok({ modules: Array.isArray(modules) ? modules : [] });
    },
  },
};
