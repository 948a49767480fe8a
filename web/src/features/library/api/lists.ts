// The Library's totals and its three lists, each read a page size at a time from offset 0.
import { queryOptions, useQuery } from '@tanstack/react-query';
import { api } from '../../../lib/cloud/api';
import { libraryOverviewQuery, type LibraryOverview } from '../../../lib/cloud/library-overview';
import { isRecord, rowsOf, type CloudRecord } from '../hooks/records';
import { libraryKeys } from './keys';

export type Totals = Readonly<Record<ListKind, number | undefined>>;
export type ListKind = 'artifacts' | 'reports' | 'uploads';

const totalOf = (answer: LibraryOverview, kind: ListKind) => {
  const part = answer[kind];
  const total = isRecord(part) ? part.total : undefined;
  return typeof total === 'number' && Number.isFinite(total) ? total : undefined;
};

export const overviewTotals = (answer: LibraryOverview): Totals => ({
  artifacts: totalOf(answer, 'artifacts'),
  reports: totalOf(answer, 'reports'),
  uploads: totalOf(answer, 'uploads'),
});

export const useLibraryOverview = () => useQuery({ ...libraryOverviewQuery, select: overviewTotals });

const readers: Readonly<Record<ListKind, (limit: number) => Promise<unknown>>> = {
  artifacts: (limit) => api.library.artifacts<unknown>({ limit, offset: 0 }),
  reports: (limit) => api.library.reports<unknown>({ limit, offset: 0 }),
  uploads: (limit) => api.library.uploads<unknown>({ limit, offset: 0 }),
};

export const listQuery = (kind: ListKind, limit: number) =>
  queryOptions({
    queryKey: libraryKeys[kind](limit),
    queryFn: async (): Promise<readonly CloudRecord[]> => rowsOf(await readers[kind](limit), kind),
    staleTime: 10_000,
  });

export const useLibraryList = (kind: ListKind, limit: number) => useQuery(listQuery(kind, limit));
