// Portals, the local machine and local folders, and the smaller namespaces.
import { LOCAL_FOLDERS_CHANGED_EVENT } from '../../page/window-events';
import { address, op, record } from './core';

const open = { signIn: false } as const;

export const portals = {
  list: op('GET', '/portals'),
  pending: op('GET', '/portals/pending'),
  get: op('GET', '/portals/{portalId}'),
  invite: op('POST', '/portals/invite', record),
  lookupInvite: op('GET', '/portals/invite/{inviteToken}', undefined, open),
  accept: op('POST', '/portals/accept/{inviteToken}', record),
  confirm: op('POST', '/portals/{portalId}/confirm', record),
  decline: op('POST', '/portals/{portalId}/decline'),
  updateScope: op('PATCH', '/portals/{portalId}/scope', (fields: { readonly scope?: unknown }) => ({
    body: fields.scope,
  })),
  close: op('POST', '/portals/{portalId}/close', (fields?: object) => ({ body: fields ?? {} })),
  getAudit: op('GET', '/portals/{portalId}/audit'),
  getShareable: op('GET', '/portals/{portalId}/shareable'),
  getSharedKnowledge: op('GET', '/portals/{portalId}/shared/knowledge'),
  getSharedDashboards: op('GET', '/portals/{portalId}/shared/dashboards'),
  getSharedCanvases: op('GET', '/portals/{portalId}/shared/canvases'),
  getSharedConfig: op('GET', '/portals/{portalId}/shared/config'),
  helperHandshake: op('POST', '/portals/{portalId}/helper-handshake', record),
};

export const localMachine = {
  getAccess: op('GET', '/local-actions/access'),
  setAccess: op('POST', '/local-actions/access', (enabled: boolean) => ({ body: { enabled } })),
  listCompanions: op('GET', '/local-actions/companions'),
  setCompanionAccess: op('POST', '/local-actions/companions/{helperId}/access', (enabled: boolean) => ({
    body: { enabled },
  })),
};

export const localIndex = {
  listFolders: op('GET', '/local-index/folders'),
  registerFolder: op('POST', '/local-index/folders', record, {
    after: (answer, transport) => {
      transport.raise(LOCAL_FOLDERS_CHANGED_EVENT);
      return answer;
    },
  }),
  unregisterFolder: op('DELETE', '/local-index/folders/{folderId}', undefined, {
    after: (_answer, transport): void => {
      transport.raise(LOCAL_FOLDERS_CHANGED_EVENT);
    },
  }),
  listFiles: op('GET', '/local-index/folders/{folderId}/files'),
  sync: op('POST', '/local-index/sync', record),
  heartbeat: op('POST', '/local-index/heartbeat'),
  syncDelta: op('POST', '/local-index/folders/{folderId}/sync-delta', record),
};

export const devTerminal = {
  launch: op('POST', '/dev/terminal/launch', record),
  listSessions: op('GET', '/dev/terminal/sessions'),
  streamUrl: address('/dev/terminal/sessions/{sessionId}/stream'),
};

export const permissions = {
  list: op('GET', '/permissions'),
  grant: op('POST', '/permissions/grant', record),
  revoke: op('DELETE', '/permissions/{permissionId}'),
  audit: op('GET', '/permissions/audit'),
};

export const viewer = {
  listSessions: op('GET', '/viewer/sessions'),
  open: op('POST', '/viewer/sessions', record),
  close: op('DELETE', '/viewer/sessions/{sessionId}'),
  save: op('POST', '/viewer/sessions/{sessionId}/save', record),
};

export const marketplace = {
  listThemes: op('GET', '/marketplace/themes'),
  listVoices: op('GET', '/marketplace/voices'),
  listPersonas: op('GET', '/marketplace/personas'),
  purchase: op('POST', '/marketplace/purchase/{itemId}'),
};

export const creator = {
  apply: op('POST', '/creator/apply', record),
  getStatus: op('GET', '/creator/application/status'),
  respond: op('POST', '/creator/application/{applicationId}/respond', (additionalInfo: string) => ({
    body: { additional_info: additionalInfo },
  })),
};

export interface VoiceFilter {
  readonly gender?: string;
  readonly limit?: number;
}

export const voices = {
  list: op('GET', '/voices', (filter: VoiceFilter = {}) => ({ query: { gender: filter.gender, limit: filter.limit } })),
};

export const workers = {
  caps: op('GET', '/workers/caps'),
  workOrder: op('GET', '/workers/{workerId}/work-order'),
};

export const system = {
  health: op('GET', '/health', undefined, open),
};
