// The cloud calls of the chat engine.
import { queryOptions, useQuery } from '@tanstack/react-query';
import { api } from '../../../lib/cloud/api';
import type { QueryRecord } from '../../../lib/cloud/catalogue/core';

export const chatKeys = { companions: ['chat-companions'], usage: ['user', 'usage'] } as const;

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

export interface CompanionChoice {
  readonly slug: string;
  readonly name: string;
}

/** Companions a chat can be held with: every named one but the bots. */
export async function fetchCompanionChoices(): Promise<CompanionChoice[]> {
  const list = await chatCloud.listCompanions();
  if (!Array.isArray(list)) return [];
  return list
    .filter((c): c is { name: string; agent_type?: unknown } => typeof c?.name === 'string' && c.name.trim() !== '')
    .filter((c) => c.agent_type !== 'bot')
    .map((c) => ({ slug: c.name.toLowerCase(), name: c.name }));
}

export const companionChoicesQuery = () =>
  queryOptions({ queryKey: chatKeys.companions, queryFn: fetchCompanionChoices });
export const useCompanionChoices = () => useQuery(companionChoicesQuery());
