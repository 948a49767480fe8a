// Goals: made by hand, or by the control interface as the cloud makes them.
// A new goal gets its first-step suggestions a moment after it is answered,
// announced on the tenant stream as `goals_changed`.
import { isRecord, noContent, objectBody, ok, refuse, textField } from '../http';
import { streamKey, type Standin } from '../state';
import type { StoredRecord, TenantStore } from '../store';
import { callerOf, type CallContext, type HandlerTable } from './types';

const GOALS = '/goals';
/** How long after a goal is made its suggestions arrive. */
export const SUGGESTIONS_MS = 300;

const FIRST_SUGGESTIONS = [
  { task: 'Write down the first milestone', why: 'A small first step keeps it moving.' },
  { task: 'List what is in the way' },
];

/** A fresh pair for "ask again": numbered, so each round differs from the last. */
function freshSuggestions(round: number) {
  return [
    { task: `Pick one thing to finish this week (${round})`, why: 'Something done beats a long plan.' },
    { task: `Ask who could help (${round})` },
  ];
}

export function goalRecord(store: TenantStore, fields: Record<string, unknown>): StoredRecord {
  return store.create(GOALS, {
    progress: 0,
    source: 'manual',
    suggestions: [],
    suggestions_at: null,
    setup_recs: [],
    setup_recs_at: null,
    ...fields,
  });
}

function announce(standin: Standin, tenantId: string, goal: { id: string }) {
  standin.hub.publish(streamKey(tenantId, 'tenant'), 'goals_changed', { goal_id: goal.id });
}

async function suggestLater(standin: Standin, tenantId: string, store: TenantStore, id: string) {
  await standin.sleep(SUGGESTIONS_MS);
  const goal = store.get(GOALS, id);
  if (!goal) return;
  goal.suggestions = FIRST_SUGGESTIONS.map((entry) => ({ ...entry }));
  goal.suggestions_at = standin.stamp();
  store.touch(goal);
  announce(standin, tenantId, goal);
}

const goalOf = (store: TenantStore, call: CallContext) =>
  store.get(GOALS, call.params.goalId ?? '') ?? refuse(404, 'No such goal.');

function scopeOf(call: CallContext) {
  const { tenant } = callerOf(call);
  return { tenantId: tenant.id, store: call.standin.store(tenant.id) };
}

function create(call: CallContext) {
  const { tenantId, store } = scopeOf(call);
  const goal = goalRecord(store, { title: textField(objectBody(call.body), 'title').trim() });
  const answer = structuredClone(goal);
  void suggestLater(call.standin, tenantId, store, goal.id);
  return ok(answer, 201);
}

/** Marks entry `index` of the goal's `field` list with `stamp` under `key`; a bad index is a 400. */
function stampEntry(goal: StoredRecord, field: string, index: unknown, key: string, stamp: string) {
  const list = goal[field];
  const entry = Array.isArray(list) && Number.isInteger(index) ? (list as unknown[])[index as number] : undefined;
  if (!isRecord(entry)) refuse(400, `No ${field} entry ${String(index)}.`);
  entry[key] = stamp;
}

function update(call: CallContext) {
  const { store } = scopeOf(call);
  const goal = goalOf(store, call);
  const body = objectBody(call.body);
  if (body.progress !== undefined) {
    if (typeof body.progress !== 'number' || !Number.isFinite(body.progress)) refuse(400, 'progress is a number.');
    goal.progress = Math.min(100, Math.max(0, Math.round(body.progress)));
  }
  if (typeof body.title === 'string' && body.title.trim() !== '') goal.title = body.title.trim();
  const stamp = call.standin.stamp();
  if (body.start_suggestion !== undefined) stampEntry(goal, 'suggestions', body.start_suggestion, 'started_at', stamp);
  if (body.start_rec !== undefined) stampEntry(goal, 'setup_recs', body.start_rec, 'done_at', stamp);
  store.touch(goal);
  return ok(goal);
}

// Rounds asked per goal, so each answer differs from the one before.
const rounds = new WeakMap<StoredRecord, number>();

function suggestAgain(call: CallContext) {
  const { store } = scopeOf(call);
  const goal = goalOf(store, call);
  const round = (rounds.get(goal) ?? 0) + 1;
  rounds.set(goal, round);
  goal.suggestions = freshSuggestions(round);
  goal.suggestions_at = call.standin.stamp();
  store.touch(goal);
  return ok(goal);
}

function remove(call: CallContext) {
  const { store } = scopeOf(call);
  store.remove(GOALS, goalOf(store, call).id);
  return noContent;
}

/** A goal as the cloud would make it (set-up steps for onboarding goals), announced like any change. */
export function addGoal(standin: Standin, tenantId: string, fields: Record<string, unknown>): StoredRecord {
  const title = typeof fields.title === 'string' ? fields.title.trim() : '';
  if (title === '') refuse(400, 'Give the goal a title.');
  for (const list of ['suggestions', 'setup_recs'] as const) {
    if (fields[list] !== undefined && !(Array.isArray(fields[list]) && fields[list].every(isRecord))) {
      refuse(400, `${list} is a list of objects.`);
    }
  }
  const stamp = standin.stamp();
  const goal = goalRecord(standin.store(tenantId), {
    title,
    source: typeof fields.source === 'string' ? fields.source : 'manual',
    ...(fields.suggestions !== undefined && { suggestions: fields.suggestions, suggestions_at: stamp }),
    ...(fields.setup_recs !== undefined && { setup_recs: fields.setup_recs, setup_recs_at: stamp }),
  });
  announce(standin, tenantId, goal);
  return goal;
}

export const goalHandlers: HandlerTable = {
  'goals.create': { handle: create },
  'goals.update': { handle: update },
  'goals.suggestAgain': { handle: suggestAgain },
  'goals.remove': { handle: remove },
};
