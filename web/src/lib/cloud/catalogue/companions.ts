// Conversations, local-subscription turns, companions and their work.
import { address, op, optionalRecord, queryRecord, record } from './core';

function deviceTimeZone(): string {
  return Intl.DateTimeFormat().resolvedOptions().timeZone;
}

export const conversations = {
  list: op('GET', '/conversations', queryRecord),
  get: op('GET', '/conversations/{conversationId}'),
  create: op('POST', '/conversations', optionalRecord),
  update: op('PATCH', '/conversations/{conversationId}', record),
  remove: op('DELETE', '/conversations/{conversationId}'),
  listMessages: op('GET', '/conversations/{conversationId}/messages', queryRecord),
  sendMessage: op('POST', '/conversations/{conversationId}/messages', record),
  cancel: op('POST', '/conversations/{conversationId}/cancel'),
  editMessage: op('PATCH', '/messages/{messageId}', record),
  retryMessage: op('POST', '/messages/{messageId}/retry'),
  byoSubStream: op('POST', '/conversations/{conversationId}/byo-sub-stream', record),
  saveToolTrail: op('POST', '/conversations/messages/{messageId}/tool-trail', (trail: readonly unknown[]) => ({
    body: { trail },
  })),
  streamUrl: address('/conversations/{conversationId}/stream'),
  tenantStreamUrl: address('/stream'),
};

export const byoSub = {
  sessionInit: op('GET', '/byo-sub/session-init/{helperId}'),
  turnContext: op('GET', '/byo-sub/turn-context/{helperId}', (text: string) => ({
    query: { q: text, tz: deviceTimeZone() },
  })),
  compactionBootstrap: op('GET', '/byo-sub/compaction-bootstrap/{helperId}', (conversationId?: string) => ({
    query: { conversation_id: conversationId || undefined },
  })),
  persist: op('POST', '/byo-sub/persist', record),
};

const skills = {
  list: op('GET', '/helpers/{helperId}/skills'),
  create: op('POST', '/helpers/{helperId}/skills', record),
  update: op('PATCH', '/helpers/{helperId}/skills/{skillId}', record),
  delete: op('DELETE', '/helpers/{helperId}/skills/{skillId}'),
};

export interface CustomInstructions {
  readonly custom_instructions?: string;
  readonly style_overrides?: string;
}

export const helpers = {
  /** With `archived` true: the archived members, which the plain list leaves out. */
  list: op('GET', '/helpers', (archived?: boolean) => ({ query: { archived: archived === true ? true : undefined } })),
  get: op('GET', '/helpers/{helperId}'),
  getCustomConfig: op('GET', '/helpers/{helperId}/custom-config'),
  updateCustomConfig: op('PATCH', '/helpers/{helperId}/custom-config', record),
  add: op('POST', '/helpers', record),
  update: op('PATCH', '/helpers/{helperId}', record),
  remove: op('DELETE', '/helpers/{helperId}'),
  restore: op('POST', '/helpers/{helperId}/restore'),
  reassignBot: op('PATCH', '/helpers/{helperId}/reassign', (parentCompanionId: string) => ({
    body: { parent_companion_id: parentCompanionId },
  })),
  permanentDelete: op('DELETE', '/helpers/{helperId}/permanent'),
  getPromptStates: op('GET', '/helpers/{helperId}/prompt'),
  updateCustomInstructions: op('PATCH', '/helpers/{helperId}/prompt/customized', (fields: CustomInstructions) => ({
    query: { custom_instructions: fields.custom_instructions, style_overrides: fields.style_overrides },
  })),
  switchPromptState: op('POST', '/helpers/{helperId}/prompt-state/switch', record),
  saveUserRewrittenPrompt: op('PUT', '/helpers/{helperId}/prompt/rewrite', record),
  discardUserRewrittenPrompt: op('DELETE', '/helpers/{helperId}/prompt-state/user-rewritten'),
  getCapabilities: op('GET', '/helpers/{helperId}/capabilities'),
  updateCapabilities: op('PATCH', '/helpers/{helperId}/capabilities', record),
  getMemoryAccess: op('GET', '/helpers/{helperId}/memory-access'),
  updateMemoryAccess: op('PATCH', '/helpers/{helperId}/memory-access', record),
  skills,
};

export const tasks = {
  list: op('GET', '/tasks', (status?: string) => ({ query: { status: status || undefined } })),
  /** The newest `limit` tasks of every status. */
  recent: op('GET', '/tasks', (limit: number) => ({ query: { limit } }), { queryKeys: ['limit'] }),
  get: op('GET', '/tasks/{taskId}'),
};

export const goals = {
  list: op('GET', '/goals'),
  create: op('POST', '/goals', (title: string) => ({ body: { title } })),
  update: op('PATCH', '/goals/{goalId}', record),
  suggestAgain: op('POST', '/goals/{goalId}/suggest'),
  remove: op('DELETE', '/goals/{goalId}'),
};

export const recurringTasks = {
  create: op('POST', '/recurring-tasks', record),
  list: op('GET', '/recurring-tasks', (status?: string) => ({ query: { status: status || undefined } })),
  get: op('GET', '/recurring-tasks/{taskId}'),
  update: op('PATCH', '/recurring-tasks/{taskId}', record),
  remove: op('DELETE', '/recurring-tasks/{taskId}'),
  pause: op('POST', '/recurring-tasks/{taskId}/pause'),
  resume: op('POST', '/recurring-tasks/{taskId}/resume'),
  runNow: op('POST', '/recurring-tasks/{taskId}/run-now'),
  listRuns: op('GET', '/recurring-tasks/{taskId}/runs', (limit: number = 20) => ({ query: { limit } })),
  getRun: op('GET', '/recurring-tasks/{taskId}/runs/{runId}'),
  estimateCost: op('POST', '/recurring-tasks/estimate-cost', record),
};

export const activeContext = {
  update: op('POST', '/active-context/update', record),
  get: op('GET', '/active-context'),
  clear: op('POST', '/active-context/clear'),
  getRecent: op('GET', '/active-context/recent'),
  updateVisibility: op('PATCH', '/active-context/visibility', record),
};
