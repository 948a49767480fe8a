// The tenant's tasks, newest first: a status picks one kind, a limit keeps the
// newest. The figures of the "tasks" system set are counted from the same list.
import { ok, refuse } from '../http';
import type { StoredRecord, TenantStore } from '../store';
import { callerOf, type CallContext, type HandlerTable } from './types';

export const TASKS = '/tasks';
const MAX_LIMIT = 500;

const text = (value: unknown) => (typeof value === 'string' ? value : '');

/** A task's newest time: its end, else its start, else when it was made. */
const newestTime = (task: StoredRecord) => text(task.completed_at) || text(task.started_at) || text(task.created_at);

export function tasksNewestFirst(store: TenantStore): StoredRecord[] {
  return store.list(TASKS).sort((a, b) => newestTime(b).localeCompare(newestTime(a)));
}

/** A whole number from 1 to the largest allowed, or the default when absent. */
export function limitOf(query: URLSearchParams, fallback: number | null): number | null {
  const raw = query.get('limit');
  if (raw === null) return fallback;
  const limit = Number(raw);
  if (!/^[0-9]+$/.test(raw) || limit < 1 || limit > MAX_LIMIT) {
    refuse(422, `The limit is a whole number from 1 to ${MAX_LIMIT}.`);
  }
  return limit;
}

function listTasks(call: CallContext) {
  const store = call.standin.store(callerOf(call).tenant.id);
  const status = call.query.get('status');
  const limit = limitOf(call.query, null);
  const tasks = tasksNewestFirst(store).filter((task) => status === null || task.status === status);
  return ok(limit === null ? tasks : tasks.slice(0, limit));
}

/** The figures the "tasks" system set shows: tasks under way and tasks done. */
export function taskFigures(store: TenantStore): Record<string, number> {
  const tasks = store.list(TASKS);
  return {
    inflight_count: tasks.filter((task) => task.status === 'running' || task.status === 'queued').length,
    completed_count: tasks.filter((task) => task.status === 'completed').length,
  };
}

// One path, two catalogue names: the stand-in tells them apart by the query.
export const taskHandlers: HandlerTable = {
  'tasks.list': { handle: listTasks },
  'tasks.recent': { handle: listTasks },
};
