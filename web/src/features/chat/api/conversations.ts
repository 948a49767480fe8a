// The cloud calls of the chat engine.
import { api } from '../../../lib/cloud/api';
import type { QueryRecord } from '../../../lib/cloud/catalogue/core';

export const chatCloud = {
  listCompanions: () => api.helpers.list<unknown>(),
  listConversations: () => api.conversations.list<unknown>(),
  createConversation: (fields: Record<string, unknown>) => api.conversations.create<unknown>(fields),
  listMessages: (conversationId: string, query: QueryRecord) =>
    api.conversations.listMessages<unknown>(conversationId, query),
  sendMessage: (conversationId: string, body: Record<string, unknown>) =>
    api.conversations.sendMessage<unknown>(conversationId, body),
  cancel: (conversationId: string) => api.conversations.cancel<unknown>(conversationId),
  saveToolTrail: (messageId: string, trail: readonly unknown[]) =>
    api.conversations.saveToolTrail<unknown>(messageId, trail),
  getUsage: () => api.user.getUsage<unknown>(),
  triggerFirstMessage: (fields: Record<string, unknown>) => api.onboarding.triggerFirstMessage<unknown>(fields),
};
