// What every Library list shares: its heading with "{n} shown", the loading,
// failure and empty texts, and "Load more".
import type { ReactNode } from 'react';
import { palette } from '../../../lib/kit';
import type { usePagedList } from '../hooks/use-paged-list';

export interface ListTexts {
  readonly heading: string;
  readonly loading: string;
  readonly failed: string;
  readonly empty: string;
}

const quietButton = { border: `1px solid ${palette.border2}`, color: palette.secondary } as const;

export function ListFrame({
  texts,
  list,
  children,
}: {
  readonly texts: ListTexts;
  readonly list: ReturnType<typeof usePagedList>;
  readonly children: ReactNode;
}) {
  const { query, rows } = list;
  let body: ReactNode;
  if (query.isPending) body = <p style={{ color: palette.muted }}>{texts.loading}</p>;
  else if (query.isError)
    body = (
      <div className="flex items-center gap-3">
        <p style={{ color: palette.red }}>{texts.failed}</p>
        <button type="button" onClick={() => void query.refetch()} className="rounded px-2 py-0.5" style={quietButton}>
          Retry
        </button>
      </div>
    );
  else if (rows.length === 0) body = <p style={{ color: palette.muted }}>{texts.empty}</p>;
  else body = children;
  return (
    <section aria-label={texts.heading} className="flex min-h-0 flex-col gap-3 text-[12px]">
      <header className="flex items-baseline gap-2">
        <h2 className="text-[15px] font-semibold" style={{ color: palette.heading }}>
          {texts.heading}
        </h2>
        {query.isSuccess && <span style={{ color: palette.muted }}>{rows.length} shown</span>}
      </header>
      {body}
      {list.hasMore && (
        <button
          type="button"
          disabled={list.loadingMore}
          onClick={list.loadMore}
          className="self-center rounded px-3 py-1"
          style={quietButton}
        >
          {list.loadingMore ? 'Loading…' : 'Load more'}
        </button>
      )}
    </section>
  );
}
