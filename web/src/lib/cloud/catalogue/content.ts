// Billing, files and uploads, knowledge, the library and search.
import { multipart, op, queryRecord, record, type QueryRecord } from './core';

export interface CostsOptions {
  readonly today?: boolean;
  readonly since?: string;
}

function costsQuery(limit?: number, options: CostsOptions = {}): QueryRecord {
  const query: Record<string, string | number> = {};
  if (typeof limit === 'number' && limit !== 0) query.limit = limit;
  if (options.today) query.today = 1;
  else if (options.since !== undefined) query.since = options.since;
  return query;
}

export const billing = {
  getSubscription: op('GET', '/billing/subscription'),
  updateSubscription: op('PATCH', '/billing/subscription', record),
  previewSubscriptionUpdate: op('POST', '/billing/subscription/preview', record),
  getPaymentMethod: op('GET', '/billing/payment-method'),
  savePaymentMethod: op('POST', '/billing/payment-method', (paymentMethodId: string) => ({
    body: { payment_method_id: paymentMethodId },
  })),
  checkout: op('POST', '/billing/checkout', record),
  checkoutStatus: op('GET', '/billing/checkout-status', (sessionId: string) => ({
    query: { session_id: sessionId },
  })),
  getPortal: op('GET', '/billing/portal', (flow?: string) => ({ query: { flow: flow || undefined } })),
  getCosts: op('GET', '/billing/costs', (limit?: number, options?: CostsOptions) => ({
    query: costsQuery(limit, options),
  })),
  creditsTopUp: op('POST', '/billing/credits-top-up', record),
  topUp: op('POST', '/billing/top-up', record),
  changePlan: op('POST', '/billing/change-plan', record),
  validateApiKey: op('POST', '/billing/validate-api-key', (apiKey: string) => ({ body: { api_key: apiKey } })),
  activateByok: op('POST', '/billing/activate-byok', (apiKey: string) => ({ body: { api_key: apiKey } })),
  deactivateByok: op('POST', '/billing/deactivate-byok'),
  switchInferenceMode: op('PATCH', '/billing/inference-mode', (mode: string) => ({ body: { mode } })),
};

export const pricing = {
  getTiers: op('GET', '/pricing/tiers', undefined, { signIn: false }),
  getBumps: op('GET', '/pricing/tiers/{tierId}/bumps', undefined, { signIn: false }),
};

export interface ContentUrl {
  readonly url: string;
  readonly expires_at: string;
  /** A text file's text and name, when the cloud sends them. */
  readonly content?: string;
  readonly name?: string;
}

function uploadForm(file: Blob, regionId?: string, tags?: readonly string[], onProgress?: (fraction: number) => void) {
  const form = new FormData();
  form.append('file', file);
  if (regionId) form.append('region_id', regionId);
  if (tags && tags.length > 0) form.append('tags', tags.join(','));
  return { form, onProgress };
}

export const files = {
  list: op('GET', '/files', queryRecord),
  get: op('GET', '/files/{fileId}'),
  upload: multipart('/files/upload', uploadForm),
  update: op('PATCH', '/files/{fileId}', record),
  remove: op('DELETE', '/files/{fileId}'),
  getContentUrl: op('GET', '/files/{fileId}/content', undefined, {
    after: (answer): ContentUrl => {
      const fields = (answer ?? {}) as {
        download_url?: string;
        expires_at?: string;
        content?: unknown;
        name?: unknown;
      };
      return {
        url: fields.download_url ?? '',
        expires_at: fields.expires_at ?? '',
        ...(typeof fields.content === 'string' ? { content: fields.content } : {}),
        ...(typeof fields.name === 'string' ? { name: fields.name } : {}),
      };
    },
  }),
  moveToFolder: op('POST', '/files/{fileId}/move-to-folder', (folderId: string | null) => ({
    body: { folder_id: folderId },
  })),
  reorder: op('POST', '/files/reorder', (fileIds: readonly string[]) => ({ body: { file_ids: fileIds } })),
  saveContent: op('PATCH', '/files/{fileId}/content', (content: string) => ({ body: { content } })),
  getVersions: op('GET', '/files/{fileId}/versions'),
  restoreVersion: op('POST', '/files/{fileId}/versions/{versionId}/restore'),
  getOpenAction: op('GET', '/files/{fileId}/open-action'),
  assignAgent: op('POST', '/files/{fileId}/assign-agent', record),
  removeAssignedAgent: op('DELETE', '/files/{fileId}/assigned-agent'),
  getActiveAgents: op('GET', '/files/{fileId}/active-agents'),
  ping: op('POST', '/files/{fileId}/ping'),
  storageUsage: op('GET', '/storage/usage'),
  syncLocal: op('POST', '/files/sync-local', (localFileId: string) => ({ body: { local_file_id: localFileId } })),
  syncLocalComplete: op('POST', '/files/sync-local/complete', record),
  resolve: op('GET', '/files/resolve', (query: QueryRecord = {}) => ({ query, alwaysQuery: true })),
};

export const uploads = {
  image: multipart('/uploads/image', (image: Blob) => {
    const form = new FormData();
    form.append('image', image);
    return { form };
  }),
};

export const knowledge = {
  list: op('GET', '/knowledge', queryRecord),
  get: op('GET', '/knowledge/{entryId}'),
  create: op('POST', '/knowledge', record),
  update: op('PATCH', '/knowledge/{entryId}', record),
  delete: op('DELETE', '/knowledge/{entryId}'),
  search: op('GET', '/knowledge/search', (q: string) => ({ query: { q } })),
  graph: op('GET', '/knowledge/graph'),
  listFolders: op('GET', '/knowledge/folders'),
  createFolder: op('POST', '/knowledge/folders', record),
  updateFolder: op('PATCH', '/knowledge/folders/{folderId}', record),
  deleteFolder: op('DELETE', '/knowledge/folders/{folderId}'),
  reorderFolders: op('POST', '/knowledge/folders/reorder', (folderIds: readonly string[]) => ({
    body: { folder_ids: folderIds },
  })),
  moveToFolder: op('POST', '/knowledge/folders/{folderId}/move-entries', record),
  reorder: op('POST', '/knowledge/reorder', (entryIds: readonly string[]) => ({ body: { entry_ids: entryIds } })),
};

export const library = {
  overview: op('GET', '/library/overview'),
  reports: op('GET', '/library/reports', queryRecord),
  report: op('GET', '/library/reports/{reportId}'),
  artifacts: op('GET', '/library/artifacts', queryRecord),
  artifact: op('GET', '/library/artifacts/{artifactId}'),
  knowledge: op('GET', '/library/knowledge', queryRecord),
  uploads: op('GET', '/library/uploads', queryRecord),
  graph: op('GET', '/library/graph'),
};

export const artifactSharing = {
  get: op('GET', '/library/artifacts/{artifactId}/sharing'),
  createLink: op('POST', '/library/artifacts/{artifactId}/sharing/link'),
  revokeLink: op('DELETE', '/library/artifacts/{artifactId}/sharing/link'),
  addPerson: op('POST', '/library/artifacts/{artifactId}/sharing/people', (userId: string) => ({
    body: { user_id: userId },
  })),
  removePerson: op('DELETE', '/library/artifacts/{artifactId}/sharing/people/{userId}'),
};

export const search = {
  query: op('GET', '/search', (q: string, types?: readonly string[], limit?: number) => ({
    query: { q, types: types && types.length > 0 ? types : undefined, limit },
  })),
};
