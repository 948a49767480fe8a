// Integrations, bots, custom tools and skill packs.
import { op, record, type QueryRecord } from './core';

export interface TelegramBotFields {
  readonly helper_id: string;
  readonly bot_token: string;
  readonly chat_id?: string;
}

export const integrations = {
  list: op('GET', '/integrations'),
  catalog: op('GET', '/integrations/catalog'),
  connect: op('GET', '/integrations/composio/{toolkit}/connect'),
  connectWithApiKey: op('POST', '/integrations/composio/{toolkit}/connect-api-key', (apiKey: string) => ({
    body: { api_key: apiKey },
  })),
  disconnect: op('POST', '/integrations/composio/{toolkit}/disconnect'),
  tools: op('GET', '/integrations/{toolkit}/tools'),
  tileData: op('GET', '/integrations/tile-data', (toolkit: string, tile: string) => ({ query: { toolkit, tile } })),
  setupTelegram: op('POST', '/integrations/telegram/setup', record),
  testTelegram: op('POST', '/integrations/telegram/test'),
};

export const telegramBots = {
  list: op('GET', '/integrations/telegram/bots'),
  add: op('POST', '/integrations/telegram/bots', (fields: TelegramBotFields) => ({
    query: { helper_id: fields.helper_id, bot_token: fields.bot_token, chat_id: fields.chat_id || undefined },
  })),
  remove: op('DELETE', '/integrations/telegram/bots/{botId}'),
  update: op('PATCH', '/integrations/telegram/bots/{botId}', (fields: QueryRecord = {}) => ({
    query: fields,
    alwaysQuery: true,
  })),
  test: op('POST', '/integrations/telegram/bots/{botId}/test'),
  rotateToken: op('POST', '/integrations/telegram/bots/{botId}/rotate-token', (newToken: string) => ({
    query: { new_token: newToken },
  })),
};

export const customIntegrations = {
  list: op('GET', '/custom-integrations'),
  create: op('POST', '/custom-integrations', record),
  update: op('PATCH', '/custom-integrations/{integrationId}', record),
  remove: op('DELETE', '/custom-integrations/{integrationId}'),
  test: op('POST', '/custom-integrations/{integrationId}/test'),
};

export const webhooks = {
  list: op('GET', '/webhook-integrations'),
  create: op('POST', '/webhook-integrations', record),
  get: op('GET', '/webhook-integrations/{webhookId}'),
  update: op('PATCH', '/webhook-integrations/{webhookId}', record),
  remove: op('DELETE', '/webhook-integrations/{webhookId}'),
  test: op('POST', '/webhook-integrations/{webhookId}/test'),
  executions: op('GET', '/webhook-integrations/{webhookId}/executions'),
};

export const customFunctions = {
  list: op('GET', '/functions'),
  create: op('POST', '/functions', record),
  get: op('GET', '/functions/{functionId}'),
  update: op('PATCH', '/functions/{functionId}', record),
  remove: op('DELETE', '/functions/{functionId}'),
  run: op('POST', '/functions/{functionId}/run', (args?: object) => ({ body: args ?? {} })),
  executions: op('GET', '/functions/{functionId}/executions'),
  activate: op('POST', '/functions/{functionId}/activate'),
  pause: op('POST', '/functions/{functionId}/pause'),
};

export const skillPacks = {
  list: op('GET', '/skill-packs'),
  create: op('POST', '/skill-packs', record),
  get: op('GET', '/skill-packs/{packId}'),
  update: op('PATCH', '/skill-packs/{packId}', record),
  remove: op('DELETE', '/skill-packs/{packId}'),
  addTool: op('POST', '/skill-packs/{packId}/tools', record),
  updateTool: op('PATCH', '/skill-packs/{packId}/tools/{toolId}', record),
  removeTool: op('DELETE', '/skill-packs/{packId}/tools/{toolId}'),
  assign: op('POST', '/skill-packs/{packId}/assign/{helperId}'),
  unassign: op('DELETE', '/skill-packs/{packId}/assign/{helperId}'),
  toggleAssignment: op('PATCH', '/skill-packs/{packId}/assign/{helperId}', record),
  importFromGithub: op('POST', '/skill-packs/import', (url: string) => ({ query: { url } })),
  listDocuments: op('GET', '/skill-packs/{packId}/documents'),
  createDocument: op('POST', '/skill-packs/{packId}/documents', record),
  getDocument: op('GET', '/skill-packs/{packId}/documents/{documentId}'),
  updateDocument: op('PATCH', '/skill-packs/{packId}/documents/{documentId}', record),
  removeDocument: op('DELETE', '/skill-packs/{packId}/documents/{documentId}'),
  listIntegrations: op('GET', '/skill-packs/{packId}/integrations'),
  updateIntegrations: op('PUT', '/skill-packs/{packId}/integrations', record),
};

export const toolsApi = {
  auditLog: op('GET', '/tools/audit-log', (limit: number = 100, offset: number = 0, source?: string) => ({
    query: { limit, offset, source: source || undefined },
  })),
};
