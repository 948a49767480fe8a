// The user's companions with their roles and states.
import { Card } from '../ui/card';
import { tokens } from '../../lib/kit';
import { useCompanionList } from '../../lib/widgets/content-feeds';
import { EmptyLine, fill, FailureLine, LoadingRows, StatusDot, type DotState } from './widget-kit';

const DOT_OF = new Map<string, DotState>([
  ['active', 'ok'],
  ['working', 'working'],
  ['idle', 'ok'],
  ['error', 'error'],
  ['disabled', 'offline'],
]);

export const companionDot = (status: string): DotState => DOT_OF.get(status) ?? 'offline';

export function CompanionsWidget() {
  const query = useCompanionList();
  const items = query.data ?? [];
  return (
    <Card title="Companions" accent={tokens.gold} badge={query.data ? items.length : undefined} style={fill}>
      {query.isPending ? (
        <LoadingRows />
      ) : query.isError ? (
        <FailureLine text="Couldn't load companions" />
      ) : items.length === 0 ? (
        <EmptyLine>No companions configured</EmptyLine>
      ) : (
        <ul className="flex flex-col gap-1.5 px-4 pb-3 text-[11px]">
          {items.slice(0, 10).map((item, i) => (
            <li key={item.id || i} data-companion={item.name} className="flex items-center gap-2">
              <StatusDot state={companionDot(item.status)} />
              <span style={{ color: tokens.heading }}>{item.name}</span>
              <span className="truncate" style={{ color: tokens.secondary }}>
                {item.role}
              </span>
              {item.color && (
                <span aria-hidden className="h-2 w-2 shrink-0 rounded-sm" style={{ background: item.color }} />
              )}
              <span className="ml-auto shrink-0" style={{ color: tokens.muted }}>
                {item.status}
              </span>
            </li>
          ))}
        </ul>
      )}
    </Card>
  );
}
