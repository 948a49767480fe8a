// The active conversations, newest as the cloud orders them.
import { MessageSquare } from 'lucide-react';
import { Card } from '../ui/card';
import { tokens } from '../../lib/kit';
import { useActiveConversationList } from '../../lib/widgets/content-feeds';
import { ago, EmptyLine, fill, FailureLine, LoadingRows } from './widget-kit';
import { useWidgetClock } from './widget-pieces';

export function ConversationsWidget() {
  const now = useWidgetClock().now();
  const query = useActiveConversationList();
  const items = query.data ?? [];
  return (
    <Card title="Recent Conversations" accent={tokens.warm} badge={query.data ? items.length : undefined} style={fill}>
      {query.isPending ? (
        <LoadingRows />
      ) : query.isError ? (
        <FailureLine text="Couldn't load conversations" />
      ) : items.length === 0 ? (
        <EmptyLine>No active conversations</EmptyLine>
      ) : (
        <ul className="flex flex-col gap-1.5 px-4 pb-3 text-[11px]">
          {items.slice(0, 8).map((item, i) => (
            <li key={item.id || i} className="flex items-center gap-2">
              <MessageSquare size={12} color={tokens.secondary} aria-hidden className="shrink-0" />
              <span className="truncate" style={{ color: tokens.heading }}>
                {item.title}
              </span>
              <span className="ml-auto shrink-0" style={{ color: tokens.muted }}>
                {item.messageCount} msg
              </span>
              <span className="shrink-0 font-mono" style={{ color: tokens.muted }}>
                {ago(item.lastAt, now)}
              </span>
            </li>
          ))}
        </ul>
      )}
    </Card>
  );
}
