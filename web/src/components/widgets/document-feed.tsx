// The latest documents; pressing one opens it.
import { Card } from '../ui/card';
import { tokens } from '../../lib/kit';
import { useDocumentList } from '../../lib/widgets/content-feeds';
import { useSwarmStore } from '../../stores/swarm-store';
import { EmptyLine, fill, FailureLine, LoadingRows } from './widget-kit';

const VIOLET = '#A78BFA';

export function DocumentFeedWidget() {
  const query = useDocumentList();
  const openEntry = useSwarmStore((state) => state.openKnowledgeEntry);
  const items = query.data ?? [];
  return (
    <Card title="Document Feed" accent={VIOLET} badge={query.data ? items.length : undefined} style={fill}>
      {query.isPending ? (
        <LoadingRows />
      ) : query.isError ? (
        <FailureLine text="Couldn't load documents" />
      ) : items.length === 0 ? (
        <EmptyLine>No documents yet</EmptyLine>
      ) : (
        <ul className="flex flex-col gap-1 px-2 pb-3">
          {items.slice(0, 10).map((item, i) => (
            <li key={item.id || i}>
              <button
                type="button"
                onClick={() => openEntry(item.id)}
                className="flex w-full flex-col gap-0.5 rounded px-2 py-1 text-left text-[11px] hover:bg-white/5"
              >
                <span className="flex items-center gap-2">
                  <span className="truncate" style={{ color: tokens.heading }}>
                    {item.title}
                  </span>
                  {item.entryType !== '' && (
                    <span
                      className="ml-auto shrink-0 rounded px-1.5 text-[9px] uppercase"
                      style={{ color: VIOLET, background: `${VIOLET}18` }}
                    >
                      {item.entryType}
                    </span>
                  )}
                </span>
                {item.summary !== '' && (
                  <span className="truncate" style={{ color: tokens.secondary }}>
                    {item.summary}
                  </span>
                )}
              </button>
            </li>
          ))}
        </ul>
      )}
    </Card>
  );
}
