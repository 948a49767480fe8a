// The Library's overview ({artifacts, reports, uploads, knowledge}, each with
// `total`): one reader for its query key, so every view that reads it caches
// the same answer and picks what it needs with `select`.
import { queryOptions } from '@tanstack/react-query';
import { api } from './api';

export type LibraryOverview = Readonly<Record<string, unknown>>;

export const libraryOverviewKey = ['library-overview'] as const;

export const libraryOverviewQuery = queryOptions({
  queryKey: libraryOverviewKey,
  queryFn: async (): Promise<LibraryOverview> => {
    const answer = await api.library.overview<unknown>();
    return typeof answer === 'object' && answer !== null && !Array.isArray(answer) ? (answer as LibraryOverview) : {};
  },
  staleTime: 30_000,
  refetchInterval: 120_000,
});
