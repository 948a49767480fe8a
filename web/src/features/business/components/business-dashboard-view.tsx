// The business home: the portfolio's figures beside the calls and text threads
// that need attention; pressing one opens it in the communications view.
import { MessageSquare, Phone } from 'lucide-react';
import { businessPalette as colors, palette } from '../../../lib/kit';
import { requestNavigation } from '../../../lib/page/navigate';
import { useDashboard } from '../api/dashboard';
import {
  actionItems,
  itemTime,
  readFailure,
  sentimentLook,
  SHOWN_ACTION_ITEMS,
  visibleCalls,
  type ActionItem,
} from '../hooks/dashboard-rules';
import { occupancy } from '../hooks/financial-rules';
import { PmHeader, PmNote, PmPage, PmSection, PmTag } from './pm-kit';
import { Spinner } from './spinner';

export function BusinessDashboardView({ hostname = window.location.hostname }: { readonly hostname?: string }) {
  const dashboard = useDashboard();
  if (dashboard.isPending) {
    return (
      <PmPage>
        <Spinner size={32} />
      </PmPage>
    );
  }
  const { financials, threads, calls } = dashboard.data ?? { financials: null, threads: null, calls: null };
  const summary = financials?.summary;
  if (!summary) return <PmPage>{null}</PmPage>;
  const items = actionItems(visibleCalls(calls ?? [], hostname), threads ?? []);
  const failure = readFailure(calls === null, threads === null);
  const tiles = [
    ['Properties', String(summary.total_properties ?? 0), colors.blue],
    ['Occupancy', occupancy(summary), colors.green],
    ['Active Leases', String(summary.active_leases ?? 0), colors.warm],
    ['Messages', threads === null ? '—' : String(threads.length), colors.blue],
  ] as const;
  return (
    <PmPage>
      <PmHeader title="Dashboard">
        <span className="ml-auto text-sm" style={{ color: palette.muted }}>
          {financials.month}
        </span>
      </PmHeader>
      <ul aria-label="Tiles" className="grid grid-cols-2 gap-3 md:grid-cols-4">
        {tiles.map(([label, value, color]) => (
          <li key={label} className="flex flex-col rounded-lg px-4 py-3" style={{ background: palette.surface }}>
            <span className="text-xs" style={{ color: palette.muted }}>
              {label}
            </span>
            <span className="text-2xl font-semibold" style={{ color }}>
              {value}
            </span>
          </li>
        ))}
      </ul>
      <PmSection title="Action Items">
        {failure && <PmNote failure>{failure}</PmNote>}
        {items.length > 0 ? (
          <ul aria-label="Action items" className="grid gap-2 md:grid-cols-2">
            {items.slice(0, SHOWN_ACTION_ITEMS).map((item) => (
              <li key={`${item.source}-${item.id}`}>
                <ActionCard item={item} />
              </li>
            ))}
          </ul>
        ) : (
          !failure && <PmNote>All clear — no action items right now</PmNote>
        )}
      </PmSection>
    </PmPage>
  );
}

function ActionCard({ item }: { readonly item: ActionItem }) {
  const look = sentimentLook(item.sentiment);
  const Icon = item.source === 'call' ? Phone : MessageSquare;
  return (
    <button
      type="button"
      onClick={() => requestNavigation(item.navigate)}
      className="flex w-full flex-col gap-1.5 rounded-lg p-3 text-left text-sm hover:bg-white/5"
      style={{ background: palette.surface, border: `1px solid ${look.border ?? palette.border}` }}
    >
      <span className="flex items-center gap-2">
        <Icon size={14} aria-hidden style={{ color: palette.secondary }} />
        <span className="truncate font-medium" style={{ color: palette.heading }}>
          {item.name}
        </span>
        <span
          className="rounded px-1.5 py-0.5 text-[11px] capitalize"
          style={{ color: look.color, background: look.background }}
        >
          {item.sentiment}
        </span>
        <PmTag color={palette.secondary}>{item.type}</PmTag>
        <span className="ml-auto shrink-0 text-xs" style={{ color: palette.muted }}>
          {itemTime(item.time)}
        </span>
      </span>
      {item.summary && (
        <span className="line-clamp-2" style={{ color: palette.secondary }}>
          {item.summary}
        </span>
      )}
      {item.actions.slice(0, 3).map((action, index) => (
        <span key={index} className="text-xs" style={{ color: palette.body }}>
          <span style={{ color: colors.warm }}>→</span> {action}
        </span>
      ))}
    </button>
  );
}
