// The account's recurring tasks (the automations): one reader for their query
// key, so every view that reads them caches the same answer and picks what it
// needs with `select`.
import { queryOptions } from '@tanstack/react-query';
import { api } from './api';

export interface RecurringTask {
  readonly id: string;
  readonly name: string;
  readonly description?: string | null;
  readonly prompt?: string | null;
  readonly status?: string;
  readonly last_run_status?: string | null;
  readonly trigger_type?: string | null;
  readonly trigger_webhook_id?: string | null;
  readonly schedule_cron?: string | null;
  readonly schedule_human_readable?: string | null;
  readonly target_agent_type?: string | null;
  readonly target_companion_id?: string | null;
  readonly timezone?: string | null;
  readonly next_run_at?: string | null;
  readonly run_count?: number | null;
}

export const recurringTasksKey = ['recurring-tasks'] as const;

/** The tasks out of either answer shape (`{tasks}` or an array); items without an id are left out. */
export function taskList(answer: unknown): RecurringTask[] {
  const items = Array.isArray(answer)
    ? answer
    : Array.isArray((answer as { tasks?: unknown } | null)?.tasks)
      ? (answer as { tasks: unknown[] }).tasks
      : [];
  return items.filter(
    (item): item is RecurringTask =>
      item !== null && typeof item === 'object' && typeof (item as { id?: unknown }).id === 'string',
  );
}

export const recurringTasksQuery = queryOptions({
  queryKey: recurringTasksKey,
  queryFn: async () => taskList(await api.recurringTasks.list<unknown>()),
  staleTime: 15_000,
});
