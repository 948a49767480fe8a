// One Library list, a page size at a time: "Load more" grows the limit and the
// list is read again from offset 0, the rows shown so far kept meanwhile.
import { keepPreviousData, useQuery } from '@tanstack/react-query';
import { useState } from 'react';
import { listQuery, type ListKind } from '../api/lists';
import { PAGE_SIZE } from '../api/keys';

export function usePagedList(kind: ListKind) {
  const [limit, setLimit] = useState<number>(PAGE_SIZE[kind]);
  const query = useQuery({ ...listQuery(kind, limit), placeholderData: keepPreviousData });
  const rows = query.data ?? [];
  return {
    query,
    rows,
    // A full page may hide more; a short one cannot. The rows kept while the next read runs were a full page.
    hasMore: query.isSuccess && (query.isPlaceholderData || rows.length === limit),
    loadingMore: query.isFetching,
    loadMore: () => setLimit((current) => current + PAGE_SIZE[kind]),
  };
}
