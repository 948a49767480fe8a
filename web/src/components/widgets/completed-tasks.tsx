// The latest finished tasks with how long each took.
import { Card } from '../ui/card';
import { tokens } from '../../lib/kit';
import { useCompletedTasks } from '../../lib/widgets/system-feeds';
import { EmptyLine, fill, FailureLine, LoadingRows } from './widget-kit';

export function CompletedTasksWidget() {
  const query = useCompletedTasks();
  const tasks = query.data?.tasks ?? [];
  const total = query.data?.total_count ?? 0;
  return (
    <Card title="Completed Tasks" accent={tokens.green} badge={total > 0 ? total : undefined} style={fill}>
      {query.isPending ? (
        <LoadingRows />
      ) : tasks.length === 0 ? (
        query.isError ? (
          <FailureLine text="Couldn't load completed tasks" />
        ) : (
          <EmptyLine>No completions yet</EmptyLine>
        )
      ) : (
        <ul className="flex flex-col gap-1.5 px-4 pb-3">
          {tasks.slice(0, 10).map((task, i) => (
            <li key={task.correlation_id ?? i} data-task-row className="flex items-center gap-2 text-[11px]">
              <span className="shrink-0" style={{ color: tokens.heading }}>
                {task.agent_name}
              </span>
              <span className="shrink-0 font-mono" style={{ color: tokens.green }}>
                {task.duration_seconds.toFixed(1)}s
              </span>
              <span className="truncate" style={{ color: tokens.body }}>
                {task.detail.slice(0, 52)}
              </span>
            </li>
          ))}
        </ul>
      )}
    </Card>
  );
}
