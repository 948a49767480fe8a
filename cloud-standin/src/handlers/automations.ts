// Automations (recurring tasks): kept as sent, with a status that pause and
// resume set and a run count that a run-now adds to after the run's time.
// Every change is announced on the tenant stream as `automations_changed`.
import { noContent, objectBody, ok, refuse, textField } from '../http';
import { streamKey } from '../state';
import type { StoredRecord, TenantStore } from '../store';
import { callerOf, type CallContext, type HandlerTable } from './types';

const TASKS = '/recurring-tasks';
/** How long a run started by hand takes before it answers. */
export const RUN_NOW_MS = 1_500;

interface Scope {
  readonly store: TenantStore;
  announce(action: string, task: StoredRecord | { id: string }): void;
}

function scopeOf(call: CallContext): Scope {
  const { tenant } = callerOf(call);
  const key = streamKey(tenant.id, 'tenant');
  return {
    store: call.standin.store(tenant.id),
    announce: (action, task) => void call.standin.hub.publish(key, 'automations_changed', { action, task_id: task.id }),
  };
}

const taskOf = (store: TenantStore, call: CallContext) =>
  store.get(TASKS, call.params.taskId ?? '') ?? refuse(404, 'No such automation.');

function create(call: CallContext) {
  const { store, announce } = scopeOf(call);
  const body = objectBody(call.body);
  const task = store.create(TASKS, { run_count: 0, ...body, name: textField(body, 'name'), status: 'active' });
  announce('created', task);
  return ok(task, 201);
}

function update(call: CallContext) {
  const { store, announce } = scopeOf(call);
  const task = taskOf(store, call);
  const { id: _id, ...fields } = objectBody(call.body);
  const updated = store.put(TASKS, { ...task, ...fields, id: task.id });
  store.touch(updated);
  announce('updated', updated);
  return ok(updated);
}

function setStatus(status: 'active' | 'paused') {
  return (call: CallContext) => {
    const { store, announce } = scopeOf(call);
    const task = taskOf(store, call);
    task.status = status;
    store.touch(task);
    announce(status === 'active' ? 'resumed' : 'paused', task);
    return ok(task);
  };
}

async function runNow(call: CallContext) {
  const { store, announce } = scopeOf(call);
  const task = taskOf(store, call);
  await call.standin.sleep(RUN_NOW_MS);
  task.run_count = (typeof task.run_count === 'number' ? task.run_count : 0) + 1;
  store.touch(task);
  announce('ran', task);
  return ok({ ok: true, task_id: task.id, run_count: task.run_count });
}

function remove(call: CallContext) {
  const { store, announce } = scopeOf(call);
  const task = taskOf(store, call);
  store.remove(TASKS, task.id);
  announce('deleted', task);
  return noContent;
}

export const automationHandlers: HandlerTable = {
  'recurringTasks.create': { handle: create },
  'recurringTasks.update': { handle: update },
  'recurringTasks.pause': { handle: setStatus('paused') },
  'recurringTasks.resume': { handle: setStatus('active') },
  'recurringTasks.runNow': { handle: runNow },
  'recurringTasks.remove': { handle: remove },
};
