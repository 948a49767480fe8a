// The cloud's task list reshaped into an activity monitor's records: the task
// events, the tasks under way, the finished ones and the recent failures. A
// failed request rejects, so a caller can tell it from an empty answer.
import { queryOptions } from '@tanstack/react-query';
import { api } from '../cloud/api';
import { systemClock, type Clock } from '../clock';

/** A task as the cloud lists it; every field may be missing. */
export interface TaskRecord {
  readonly title?: string | null;
  readonly helper_name?: string | null;
  readonly status?: string | null;
  readonly task_type?: string | null;
  readonly correlation_id?: string | null;
  readonly started_at?: string | null;
  readonly completed_at?: string | null;
  readonly result_summary?: string | null;
  readonly error_summary?: string | null;
}

export interface TaskEvent {
  readonly id: number;
  readonly timestamp: string;
  readonly agent_name: string;
  readonly event_type: 'task_complete' | 'task_failed' | 'task_dispatch';
  readonly detail: string;
  readonly correlation_id: string | null;
}

export interface TaskEventsAnswer {
  readonly events: TaskEvent[];
  readonly total: number;
  readonly has_more: false;
}

export interface RunningTask {
  readonly correlation_id: string | null;
  readonly agent_name: string;
  readonly event_type: string;
  readonly detail: string;
  readonly started_at: string;
  readonly elapsed_seconds: number;
  readonly status: string;
}

export interface CompletedTask {
  readonly correlation_id: string | null;
  readonly agent_name: string;
  readonly detail: string;
  readonly started_at: string;
  readonly completed_at: string;
  readonly duration_seconds: number;
  readonly status: string;
  readonly result_summary: string | null;
  readonly error_summary: string | null;
}

export interface ErrorRecord {
  readonly source: 'agent_events';
  readonly timestamp: string;
  readonly agent_name: string | null;
  readonly event_type: 'task_failed';
  readonly detail: string;
  readonly correlation_id: string | null;
}

export const TASK_EVENTS_LIMIT = 50;
export const COMPLETED_TASKS_LIMIT = 50;

/** Keys the chat's work events refresh when a task starts or ends. */
export const activityKeys = {
  inflight: ['swarm', 'inflight'] as const,
  completed: (limit: number) => ['swarm', 'completed', limit] as const,
  errors: ['swarm', 'errors'] as const,
};

const text = (value: unknown): string => (typeof value === 'string' ? value : '');
const orNull = (value: unknown): string | null => (typeof value === 'string' ? value : null);

/** The records of an answer; anything that is not an object is left out. */
export function tasksFrom(answer: unknown): TaskRecord[] {
  const list = Array.isArray(answer) ? answer : (answer as { tasks?: unknown } | null)?.tasks;
  return Array.isArray(list)
    ? (list.filter((item) => typeof item === 'object' && item !== null && !Array.isArray(item)) as TaskRecord[])
    : [];
}

/** Unreadable or missing times sort last. */
function timeOf(iso: string): number {
  const time = Date.parse(iso);
  return Number.isNaN(time) ? Number.NEGATIVE_INFINITY : time;
}

/** Seconds between two ISO times; 0 when one is missing or unreadable. */
function secondsBetween(start: string, end: number | string): number {
  const from = Date.parse(start);
  const to = typeof end === 'number' ? end : Date.parse(end);
  if (start === '' || end === '' || Number.isNaN(from) || Number.isNaN(to)) return 0;
  return Math.max(0, Math.round((to - from) / 1000));
}

export function taskEventsFrom(tasks: readonly TaskRecord[]): TaskEventsAnswer {
  const events = tasks.map((task, index): TaskEvent => ({
    id: index,
    timestamp: text(task.completed_at) || text(task.started_at),
    agent_name: text(task.helper_name) || 'Unknown',
    event_type:
      task.status === 'completed' ? 'task_complete' : task.status === 'failed' ? 'task_failed' : 'task_dispatch',
    detail: text(task.title),
    correlation_id: orNull(task.correlation_id),
  }));
  return { events, total: events.length, has_more: false };
}

export function runningTasksFrom(tasks: readonly TaskRecord[], now: number): RunningTask[] {
  return tasks
    .filter((task) => task.status === 'running' || task.status === 'queued')
    .map((task) => ({
      correlation_id: orNull(task.correlation_id),
      agent_name: text(task.helper_name),
      event_type: text(task.task_type) || 'dispatch',
      detail: text(task.title),
      started_at: text(task.started_at),
      elapsed_seconds: secondsBetween(text(task.started_at), now),
      status: text(task.status),
    }));
}

export function completedTasksFrom(tasks: readonly TaskRecord[]): { tasks: CompletedTask[]; total_count: number } {
  const newest = (task: CompletedTask) => task.completed_at || task.started_at;
  const done = tasks
    .filter((task) => task.status === 'completed' || task.status === 'failed')
    .map((task) => ({
      correlation_id: orNull(task.correlation_id),
      agent_name: text(task.helper_name),
      detail: text(task.title),
      started_at: text(task.started_at),
      completed_at: text(task.completed_at),
      duration_seconds: secondsBetween(text(task.started_at), text(task.completed_at)),
      status: text(task.status),
      result_summary: orNull(task.result_summary),
      error_summary: orNull(task.error_summary),
    }))
    .sort((a, b) => {
      const gap = timeOf(newest(b)) - timeOf(newest(a));
      return Number.isNaN(gap) ? 0 : gap;
    });
  return { tasks: done, total_count: done.length };
}

export function errorsFrom(tasks: readonly TaskRecord[]): ErrorRecord[] {
  return tasks
    .filter((task) => task.status === 'failed' && text(task.error_summary) !== '')
    .map((task) => ({
      source: 'agent_events',
      timestamp: text(task.completed_at) || text(task.started_at),
      agent_name: orNull(task.helper_name),
      event_type: 'task_failed',
      detail: text(task.error_summary) || 'Unknown error',
      correlation_id: orNull(task.correlation_id),
    }));
}

export async function fetchTaskEvents(): Promise<TaskEventsAnswer> {
  return taskEventsFrom(tasksFrom(await api.tasks.recent<unknown>(TASK_EVENTS_LIMIT)));
}

export async function fetchRunningTasks(clock: Clock = systemClock): Promise<{ tasks: RunningTask[] }> {
  return { tasks: runningTasksFrom(tasksFrom(await api.tasks.list<unknown>()), clock.now()) };
}

export async function fetchCompletedTasks(limit = COMPLETED_TASKS_LIMIT) {
  return completedTasksFrom(tasksFrom(await api.tasks.recent<unknown>(limit)));
}

export async function fetchErrors(): Promise<{ errors: ErrorRecord[] }> {
  return { errors: errorsFrom(tasksFrom(await api.tasks.recent<unknown>(TASK_EVENTS_LIMIT))) };
}

export const runningTasksQuery = (clock: Clock = systemClock) =>
  queryOptions({ queryKey: activityKeys.inflight, queryFn: () => fetchRunningTasks(clock) });

export const completedTasksQuery = (limit = COMPLETED_TASKS_LIMIT) =>
  queryOptions({ queryKey: activityKeys.completed(limit), queryFn: () => fetchCompletedTasks(limit) });

export const errorsQuery = () => queryOptions({ queryKey: activityKeys.errors, queryFn: fetchErrors });
