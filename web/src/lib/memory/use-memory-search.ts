// The memory search: follows the store's query a moment after the last
// keystroke, so typing does not send a request per letter.
import { useEffect, useState } from 'react';
import { useQuery } from '@tanstack/react-query';
import { api } from '../cloud/api';
import { systemClock, type Clock } from '../clock';
import { useBrainFocusStore } from '../../stores/brain-focus-store';

export const SEARCH_SETTLE_MS = 250;
const SEARCH_FRESH_MS = 10_000;

export interface SearchHit {
  readonly node_id: string;
}

export interface MemorySearch {
  readonly query: string;
  readonly hits: readonly SearchHit[] | null;
  readonly status: 'idle' | 'loading' | 'ready' | 'error';
  readonly refetch: () => void;
}

export const memorySearchKey = (query: string) => ['global-search', query, 'all'] as const;

function hitsOf(answer: unknown): SearchHit[] {
  const results = (answer as { results?: unknown } | null)?.results;
  if (!Array.isArray(results)) return [];
  return results.filter(
    (r): r is SearchHit => typeof r === 'object' && r !== null && typeof (r as SearchHit).node_id === 'string',
  );
}

export function useMemorySearch(clock: Clock = systemClock): MemorySearch {
  const typed = useBrainFocusStore((state) => state.query).trim();
  const [query, setQuery] = useState(typed);
  useEffect(() => {
    if (typed === query) return;
    const timer = clock.setTimeout(() => setQuery(typed), SEARCH_SETTLE_MS);
    return () => clock.clearTimeout(timer);
  }, [typed, query, clock]);

  const result = useQuery({
    queryKey: memorySearchKey(query),
    queryFn: async () => hitsOf(await api.search.query(query)),
    enabled: query !== '',
    staleTime: SEARCH_FRESH_MS,
  });

  if (query === '') return { query, hits: null, status: 'idle', refetch: () => {} };
  const status = result.isError ? 'error' : result.data !== undefined ? 'ready' : 'loading';
  return { query, hits: result.data ?? null, status, refetch: () => void result.refetch() };
}
