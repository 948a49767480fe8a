// The tasks under way, running ones first.
import { Card } from '../ui/card';
import { tokens } from '../../lib/kit';
import { useInflightTasks } from '../../lib/widgets/system-feeds';
import { DISPATCH_SHOWN, dispatchColour, sortDispatch } from '../../lib/widgets/system-rules';
import { EmptyLine, fill, FailureLine, LoadingRows, StatusDot } from './widget-kit';
import { useWidgetClock } from './widget-pieces';

export function DispatchTasksWidget() {
  const query = useInflightTasks(useWidgetClock());
  const tasks = query.data?.tasks ?? [];
  return (
    <Card title="Dispatch Tasks" accent={tokens.warm} badge={tasks.length > 0 ? tasks.length : undefined} style={fill}>
      {query.isPending ? (
        <LoadingRows />
      ) : tasks.length === 0 ? (
        query.isError ? (
          <FailureLine text="Couldn't load dispatch tasks" />
        ) : (
          <EmptyLine>No dispatch tasks</EmptyLine>
        )
      ) : (
        <ul className="flex flex-col gap-1.5 px-4 pb-3">
          {sortDispatch(tasks)
            .slice(0, DISPATCH_SHOWN)
            .map((task, i) => {
              const status = task.status || 'running';
              const underWay = status === 'running' || status === 'queued';
              return (
                <li key={task.correlation_id ?? i} data-task-row className="flex items-center gap-2 text-[11px]">
                  <StatusDot colour={dispatchColour(status, tokens.amber)} />
                  <span className="shrink-0" style={{ color: tokens.heading }}>
                    {task.agent_name}
                  </span>
                  <span className="shrink-0" style={{ color: tokens.secondary }}>
                    {status}
                  </span>
                  {underWay && (
                    <span className="shrink-0 font-mono" style={{ color: tokens.muted }}>
                      {Math.round(task.elapsed_seconds)}s
                    </span>
                  )}
                  <span className="truncate" style={{ color: tokens.body }}>
                    {task.detail || task.event_type.replace(/_/g, ' ')}
                  </span>
                </li>
              );
            })}
        </ul>
      )}
    </Card>
  );
}
