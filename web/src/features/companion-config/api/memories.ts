// What a member has learned, and forgetting one entry.
import { queryOptions, useQuery, useQueryClient } from '@tanstack/react-query';
import { api } from '../../../lib/cloud/api';

export interface Memory {
  readonly id: string;
  readonly helper_id?: string;
  readonly content?: string;
  readonly learned_at?: string;
  readonly confidence?: number | null;
  readonly user_can_forget?: boolean;
}

const isRecord = (value: unknown): value is Record<string, unknown> =>
  typeof value === 'object' && value !== null && !Array.isArray(value);

export function memoriesFrom(answer: unknown, helperId: string): Memory[] {
  const list = Array.isArray(answer) ? answer : isRecord(answer) ? answer.memories : null;
  return Array.isArray(list)
    ? (list.filter((m) => isRecord(m) && typeof m.id === 'string' && m.helper_id === helperId) as Memory[])
    : [];
}

export const memoriesKey = (helperId: string) => ['memories', helperId] as const;

export const memoriesQuery = (helperId: string) =>
  queryOptions({
    queryKey: memoriesKey(helperId),
    queryFn: async () => memoriesFrom(await api.memory.list<unknown>(), helperId),
    staleTime: 15_000,
  });

export const useMemories = (helperId: string) => useQuery(memoriesQuery(helperId));

export function useForgetMemory(helperId: string) {
  const client = useQueryClient();
  return async (memoryId: string) => {
    try {
      await api.memory.forget(memoryId);
    } catch (error) {
      console.warn('Forget failed:', error);
    }
    await client.invalidateQueries({ queryKey: memoriesKey(helperId) });
  };
}
