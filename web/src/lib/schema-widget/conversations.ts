// The user's active conversations, newest as the cloud orders them.
import { useId } from 'react';
import { useQuery } from '@tanstack/react-query';
import { api } from '../cloud/api';

export interface ConversationItem {
  readonly id: string;
  readonly title: string;
  readonly messageCount: number;
  /** The last message's time, else the last change; none when neither is given. */
  readonly lastAt: string | null;
}

export function conversationItems(answer: unknown): ConversationItem[] {
  const list = Array.isArray(answer) ? answer : (answer as { conversations?: unknown } | null)?.conversations;
  if (!Array.isArray(list)) return [];
  return list
    .filter((item): item is Record<string, unknown> => typeof item === 'object' && item !== null)
    .map((item) => ({
      id: String(item.id ?? ''),
      title: typeof item.title === 'string' && item.title !== '' ? item.title : 'Untitled',
      messageCount: typeof item.message_count === 'number' ? item.message_count : 0,
      lastAt:
        typeof item.last_message_at === 'string'
          ? item.last_message_at
          : typeof item.updated_at === 'string'
            ? item.updated_at
            : null,
    }));
}

export async function loadActiveConversations(): Promise<ConversationItem[]> {
  return conversationItems(await api.conversations.list<unknown>({ status: 'active', limit: 20 }));
}

/** Asked once per mounted block. */
export function useActiveConversations() {
  const owner = useId();
  return useQuery({
    queryKey: ['schema-conversations', owner],
    queryFn: loadActiveConversations,
    retry: false,
    staleTime: Infinity,
  });
}
