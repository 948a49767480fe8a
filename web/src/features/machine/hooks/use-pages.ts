// Four rows a page, with the page kept in range as the list shrinks.
import { useState } from 'react';

export const ROWS_PER_PAGE = 4;

export function usePages<T>(items: readonly T[]) {
  const [page, setPage] = useState(0);
  const count = Math.max(1, Math.ceil(items.length / ROWS_PER_PAGE));
  const current = Math.min(page, count - 1);
  return {
    rows: items.slice(current * ROWS_PER_PAGE, (current + 1) * ROWS_PER_PAGE),
    page: current,
    count,
    previous: () => setPage(Math.max(0, current - 1)),
    next: () => setPage(Math.min(count - 1, current + 1)),
  };
}
