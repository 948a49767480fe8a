// The user's profile, the data export, health and the update manifest.
import { noContent, objectBody, ok } from '../http';
import { formFile } from './files';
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
