// Recent failures grouped by agent, newest first; those older than an hour dimmed.
import { Card } from '../ui/card';
import { tokens } from '../../lib/kit';
import { errorGroups } from '../../lib/schema-widget/error-groups';
import { useTaskErrors } from '../../lib/widgets/system-feeds';
import { EmptyLine, errorAge, fill, FailureLine, LoadingRows } from './widget-kit';
import { useWidgetClock } from './widget-pieces';

const timeOf = (iso: string) => {
  const at = Date.parse(iso);
  return Number.isNaN(at) ? Number.NEGATIVE_INFINITY : at;
};

export function ErrorConsoleWidget() {
  const now = useWidgetClock().now();
  const query = useTaskErrors();
  const errors = query.data?.errors ?? [];
  const groups = errorGroups(errors, now).sort((a, b) => timeOf(b.first.timestamp) - timeOf(a.first.timestamp));
  const anyFresh = groups.some((group) => group.fresh);
  return (
    <Card title="Error Console" accent={tokens.red} badge={errors.length > 0 ? errors.length : undefined} style={fill}>
      {query.isPending ? (
        <LoadingRows />
      ) : errors.length === 0 ? (
        query.isError ? (
          <FailureLine text="Couldn't load errors" />
        ) : (
          <EmptyLine>No errors — system clean (24h)</EmptyLine>
        )
      ) : (
        <div className="flex flex-col gap-1.5 px-4 pb-3 text-[11px]">
          {!anyFresh && (
            <p style={{ color: tokens.green }}>
              {'No errors in the last hour — '}
              {errors.length}
              {' older'}
            </p>
          )}
          {groups.slice(0, 10).map((group) => (
            <div
              key={group.agent}
              data-error-group={group.agent}
              className="flex flex-col gap-0.5"
              style={{ opacity: group.fresh ? 1 : 0.45 }}
            >
              <div className="flex items-center gap-2">
                <span className="font-mono" style={{ color: tokens.muted }}>
                  {errorAge(group.first.timestamp, now)}
                </span>
                <span style={{ color: tokens.red }}>{group.agent}</span>
                {group.count > 1 && <span style={{ color: tokens.secondary }}>x{group.count}</span>}
              </div>
              <p className="truncate" style={{ color: tokens.body }}>
                {group.first.detail}
              </p>
            </div>
          ))}
        </div>
      )}
    </Card>
  );
}
