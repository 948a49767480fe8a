// The session's use, as a figure from the last hour's activity, and the week's activity per day.
import { Card } from '../ui/card';
import { tokens } from '../../lib/kit';
import { useActivityEvents } from '../../lib/widgets/system-feeds';
import { sessionPercent, WEEKDAY_LABELS, weekdayIndex, weeklyHeights } from '../../lib/widgets/system-rules';
import { fill } from './widget-kit';
import { useWidgetClock } from './widget-pieces';

export function UsageWidget() {
  const now = useWidgetClock().now();
  const events = useActivityEvents();
  const session = sessionPercent(events, now);
  const heights = weeklyHeights(events, now);
  const today = weekdayIndex(now);
  return (
    <Card title="Usage" accent={tokens.warm} style={fill}>
      <div className="flex flex-col gap-3 px-4 pb-4 text-[11px]">
        <div className="flex flex-col gap-1">
          <div className="flex items-baseline justify-between">
            <span className="text-[9px] tracking-[0.14em]" style={{ color: tokens.muted }}>
              SESSION
            </span>
            <span className="font-mono text-[15px]" style={{ color: tokens.heading }}>
              {session}%
            </span>
          </div>
          <div className="h-1 overflow-hidden rounded" style={{ background: tokens.surface }}>
            <div className="h-full" style={{ width: `${session}%`, background: tokens.warm }} />
          </div>
          <div className="flex justify-between" style={{ color: tokens.secondary }}>
            <span>Claude Max Plan</span>
            <span>{100 - session}% left</span>
          </div>
        </div>
        <span className="text-[9px] tracking-[0.14em]" style={{ color: tokens.muted }}>
          WEEKLY
        </span>
        <div className="flex h-16 items-end gap-1.5">
          {heights.map((height, i) => (
            <div key={i} className="flex h-full flex-1 flex-col items-center justify-end gap-1">
              <div
                data-day-bar={height}
                data-today={i === today || undefined}
                className="w-full rounded-sm"
                style={{ height: `${height}%`, background: i === today ? tokens.warm : 'rgba(255,109,0,0.3)' }}
              />
              <span className="text-[9px]" style={{ color: i === today ? tokens.warm : tokens.muted }}>
                {WEEKDAY_LABELS[i]}
              </span>
            </div>
          ))}
        </div>
      </div>
    </Card>
  );
}
