import { queryOptions, useQuery } from '@tanstack/react-query';
import { api } from '../../../lib/cloud/api';
import { homeKeys } from './keys';

export async function fetchConversations(): Promise<unknown[]> {
  const answer = await api.conversations.list<unknown>();
  return Array.isArray(answer) ? answer : [];
}

export const conversationsQuery = () => queryOptions({ queryKey: homeKeys.conversations, queryFn: fetchConversations });

export const useConversations = () => useQuery(conversationsQuery());
