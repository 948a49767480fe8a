import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { ApiError } from '../../web/src/lib/cloud/cloud-client';
import { startTestStandin, type TestStandin } from './support/standin';

type Task = { id: string; status: string; helper_name?: string; correlation_id?: string | null };

describe('the task list', () => {
  let t: TestStandin;
  const slept: number[] = [];

  beforeEach(async () => {
    slept.length = 0;
    t = await startTestStandin({ sleep: async (ms) => void slept.push(ms) });
    await t.signIn();
  });
  afterEach(() => t.close());

  it('lists the seeded tasks newest first, by end, else start, else creation', async () => {
    const tasks = await t.api.tasks.list<Task[]>();
    expect(tasks.map((task) => task.id)).toEqual([
      'task-scout-running',
      'task-pax-queued',
      'task-scout-done',
      'task-juno-done-open',
      'task-pax-failed',
      'task-juno-failed-silent',
    ]);
    expect(tasks[0]).toMatchObject({ helper_name: 'Scout', status: 'running', correlation_id: 'corr-scout-tides' });
  });

  it('keeps the newest under a limit and one status when asked, each under its own name', async () => {
    const recent = await t.api.tasks.recent<Task[]>(2);
    expect(recent.map((task) => task.id)).toEqual(['task-scout-running', 'task-pax-queued']);
    const failed = await t.api.tasks.list<Task[]>('failed');
    expect(failed.map((task) => task.id)).toEqual(['task-pax-failed', 'task-juno-failed-silent']);
    const names = t.running.standin.journal.list().map((entry) => entry.operation);
    expect(names.slice(-2)).toEqual(['tasks.recent', 'tasks.list']);
  });

  it.each(['0', '-1', '2.5', 'ten', '501'])('refuses the limit %s', async (limit) => {
    const answer = await t.raw(`/api/tasks?limit=${limit}`, { headers: { Authorization: `Bearer ${t.session.jwt}` } });
    expect(answer.status).toBe(422);
  });

  it('counts the "tasks" figures from the tasks: under way and done', async () => {
    expect(await t.direct.dataCatalog.getSystem('tasks')).toEqual({
      metrics: { inflight_count: 2, completed_count: 2 },
    });
  });
});

describe('figure sets and data collections', () => {
  let t: TestStandin;
  const slept: number[] = [];
  const records = [
    { id: 'r1', data: { name: 'Ferry', amount: 120, status: 'open', due: '2026-01-03' } },
    { id: 'r2', data: { name: 'Berth', amount: 80, status: 'closed', due: '2026-01-01' }, position: 2 },
    { id: 'r3', data: { name: 'Fuel', amount: 300, status: 'open', due: '2026-01-02' } },
  ];
  const failureOf = async (call: Promise<unknown>) => {
    try {
      await call;
    } catch (error) {
      return error instanceof ApiError ? error.status : 'other';
    }
    return 'none';
  };

  beforeEach(async () => {
    slept.length = 0;
    t = await startTestStandin({ sleep: async (ms) => void slept.push(ms) });
    await t.signIn();
  });
  afterEach(() => t.close());

  it('answers a figure set only once the control set it, for that tenant', async () => {
    expect(await failureOf(t.direct.dataCatalog.getSystem('billing'))).toBe(404);
    const set = await t.control('/data-catalog/system/billing', { method: 'PUT', body: { metrics: { spent: 12 } } });
    expect(set.status).toBe(200);
    expect(await t.direct.dataCatalog.getSystem('billing')).toEqual({ metrics: { spent: 12 } });
    expect((await t.control('/data-catalog/system/tasks', { method: 'PUT', body: { metrics: {} } })).status).toBe(400);
    await t.signIn('grace@acme.test');
    expect(await failureOf(t.direct.dataCatalog.getSystem('billing'))).toBe(404);
  });

  it('completes the stored records and answers them with limit, sort and filter, counting before the limit', async () => {
    expect(await failureOf(t.direct.dataCollections.listRecords('c1', { limit: 50 }))).toBe(404);
    await t.control('/data-collections/c1', { method: 'PUT', body: { records } });
    const all = await t.direct.dataCollections.listRecords<{ records: unknown[]; total: number }>('c1', { limit: 50 });
    expect(all.total).toBe(3);
    expect(all.records[1]).toMatchObject({
      id: 'r2',
      collection_id: 'c1',
      external_id: null,
      position: 2,
      data: records[1]?.data,
    });
    expect(all.records[1]).toHaveProperty('created_at');

    const cases = [
      [{ limit: 2 }, ['r1', 'r2'], 3],
      [{ limit: 50, sort: { field: 'amount', dir: 'desc' } }, ['r3', 'r1', 'r2'], 3],
      [{ limit: 50, sort: { field: 'due', dir: 'asc' } }, ['r2', 'r3', 'r1'], 3],
      [{ limit: 1, filter: { field: 'status', value: 'open' } }, ['r1'], 2],
      [{ limit: 50, filter: { field: 'status', value: 'gone' } }, [], 0],
    ] as const;
    for (const [query, ids, total] of cases) {
      const answer = await t.direct.dataCollections.listRecords<{ records: { id: string }[]; total: number }>(
        'c1',
        query,
      );
      expect({ query, ids: answer.records.map((record) => record.id), total: answer.total }).toEqual({
        query,
        ids,
        total,
      });
    }
  });

  it('merges a record write into whichever collection holds the record, deletes it, and knows no other id', async () => {
    await t.control('/data-collections/c1', { method: 'PUT', body: { records } });
    await t.control('/data-collections/c2', {
      method: 'PUT',
      body: { records: [{ id: 'x/1', data: { status: 'Todo' } }] },
    });
    const updated = await t.direct.dataRecords.update<{ data: unknown }>('x/1', { status: 'Done', owner: 'Ada' });
    expect(updated.data).toEqual({ status: 'Done', owner: 'Ada' });
    const read = await t.direct.dataCollections.listRecords<{ records: { id: string; data: unknown }[] }>('c2', {
      limit: 50,
    });
    expect(read.records).toMatchObject([{ id: 'x/1', data: { status: 'Done', owner: 'Ada' } }]);

    await t.direct.dataRecords.delete('r2');
    const left = await t.direct.dataCollections.listRecords<{ records: { id: string }[] }>('c1', { limit: 50 });
    expect(left.records.map((record) => record.id)).toEqual(['r1', 'r3']);
    expect(await failureOf(t.direct.dataRecords.update('r2', { status: 'open' }))).toBe(404);
    expect(await failureOf(t.direct.dataRecords.delete('nobody'))).toBe(404);
  });

  it('refuses the next record write or delete through the shared failure switch, changing nothing', async () => {
    await t.control('/data-collections/c1', { method: 'PUT', body: { records } });
    await t.control('/fail-next', { body: { operation: 'dataRecords.update' } });
    await t.control('/fail-next', { body: { operation: 'dataRecords.delete', status: 409 } });
    expect(await failureOf(t.direct.dataRecords.update('r1', { status: 'closed' }))).toBe(500);
    expect(await failureOf(t.direct.dataRecords.delete('r1'))).toBe(409);
    const kept = await t.direct.dataCollections.listRecords<{ records: { id: string; data: unknown }[] }>('c1', {
      limit: 50,
    });
    expect(kept.records[0]).toMatchObject({ id: 'r1', data: records[0]?.data });
    expect(await t.direct.dataRecords.update<{ data: unknown }>('r1', { status: 'closed' })).toMatchObject({
      data: { ...records[0]?.data, status: 'closed' },
    });
  });

  it.each([
    ['no list', { records: 'r1' }],
    ['a record without data', { records: [{ id: 'r1' }] }],
    ['an id given twice', { records: [records[0], records[0]] }],
  ])('refuses records with %s', async (_label, body) => {
    expect((await t.control('/data-collections/c1', { method: 'PUT', body })).status).toBe(400);
  });

  it('holds every answer of a named operation for the delay set, until cleared', async () => {
    await t.control('/data-collections/c1', { method: 'PUT', body: { records } });
    const set = await t.control('/delay', {
      method: 'PUT',
      body: { operation: 'dataCollections.listRecords', delay_ms: 1500 },
    });
    expect(set.status).toBe(200);
    await t.direct.dataCollections.listRecords('c1', { limit: 50 });
    await t.direct.dataCatalog.getSystem('tasks');
    expect(slept).toEqual([1500]);
    await t.control('/delay', { method: 'PUT', body: { operation: 'dataCollections.listRecords', delay_ms: 0 } });
    await t.direct.dataCollections.listRecords('c1', { limit: 50 });
    expect(slept).toEqual([1500]);
  });

  it.each([
    ['an unknown operation', { operation: 'nothing.here', delay_ms: 10 }],
    ['a delay past a minute', { operation: 'tasks.list', delay_ms: 60_001 }],
    ['a fractional delay', { operation: 'tasks.list', delay_ms: 1.5 }],
  ])('refuses a delay naming %s', async (_label, body) => {
    expect((await t.control('/delay', { method: 'PUT', body })).status).toBe(400);
  });

  it('forgets delays and data at a reset', async () => {
    await t.control('/data-collections/c1', { method: 'PUT', body: { records } });
    await t.control('/delay', { method: 'PUT', body: { operation: 'tasks.list', delay_ms: 100 } });
    await t.control('/reset', { body: {} });
    await t.signIn();
    await t.api.tasks.list();
    expect(slept).toEqual([]);
    expect(await failureOf(t.direct.dataCollections.listRecords('c1', { limit: 50 }))).toBe(404);
  });
});

describe('dashboard cards', () => {
  let t: TestStandin;

  beforeEach(async () => {
    t = await startTestStandin();
    await t.signIn();
  });
  afterEach(() => t.close());

  it('replaces the card list of a stored dashboard and answers the dashboard', async () => {
    const made = await t.api.dashboards.create<{ id: string }>({ name: 'Harbour', cards: [] });
    const cards = [{ id: 'card-1', type: 'schema', title: 'Costs', config: { schema: { blocks: [] } } }];
    const saved = await t.api.dashboards.updateCards<{ cards: unknown }>(made.id, cards);
    expect(saved.cards).toEqual(cards);
    expect(await t.api.dashboards.get(made.id)).toMatchObject({ name: 'Harbour', cards });
  });

  it('refuses a dashboard it does not hold, and cards that are not a list of objects', async () => {
    const made = await t.api.dashboards.create<{ id: string }>({ name: 'Harbour' });
    const statusOf = async (call: Promise<unknown>) =>
      call.then(
        () => 200,
        (error: ApiError) => error.status,
      );
    expect(await statusOf(t.api.dashboards.updateCards('nothing', []))).toBe(404);
    expect(await statusOf(t.api.dashboards.updateCards(made.id, ['card']))).toBe(400);
  });
});
