// Four figures: tasks under way, tasks done, recent events and the mean duration.
import { Card } from '../ui/card';
import { tokens } from '../../lib/kit';
import { useActivityEvents, useCompletedTasks, useInflightTasks } from '../../lib/widgets/system-feeds';
import { eventsWithin, EVENTS_WINDOW_MS, meanDuration } from '../../lib/widgets/system-rules';
import { fill } from './widget-kit';
import { useWidgetClock } from './widget-pieces';
import { Figure } from './world-health';

export function SystemMetricsWidget() {
  const clock = useWidgetClock();
  const inflight = useInflightTasks(clock);
  const completed = useCompletedTasks();
  const events = useActivityEvents();
  // A figure whose read failed with nothing held shows "–", not 0.
  const inflightCount = inflight.data ? String(inflight.data.tasks.length) : '–';
  const completedCount = completed.data ? String(completed.data.total_count) : '–';
  const durations = (completed.data?.tasks ?? []).slice(0, 20).map((task) => task.duration_seconds);
  return (
    <Card title="System Metrics" accent={tokens.pink} style={fill}>
      <div className="grid grid-cols-2 gap-3 px-4 pb-4">
        <Figure label="INFLIGHT" value={inflightCount} colour={tokens.warm} />
        <Figure label="COMPLETED" value={completedCount} colour={tokens.green} />
        <Figure
          label="EVT/10m"
          value={String(eventsWithin(events, clock.now(), EVENTS_WINDOW_MS))}
          colour={tokens.pink}
        />
        <Figure label="AVG DUR" value={`${meanDuration(durations)}s`} colour={tokens.gold} />
      </div>
    </Card>
  );
}
