import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { startTestStandin, type TestStandin } from './support/standin';

const order = {
  state: 'working',
  told: { task: 'Find three venues', instructions: '', rules: [], skills: [] },
  allowed: { tools_mode: 'all', always_ask: false, budget_credits: null, integrations: [] },
  used: { tools: [], credits: null },
  result: { summary: '', error: '', needs_olvy: '' },
};

describe("a worker's work order", () => {
  let t: TestStandin;
  beforeEach(async () => {
    t = await startTestStandin();
    await t.signIn();
  });
  afterEach(() => t.close());

  const read = () => t.api.workers.workOrder<Record<string, unknown>>('w-1');

  it('is refused until a test sets one, then answered as set, and journalled', async () => {
    await expect(read()).rejects.toMatchObject({ status: 404 });
    expect((await t.control('/workers/w-1/work-order', { method: 'PUT', body: order })).status).toBe(200);
    expect(await read()).toEqual(order);
    await t.control('/workers/w-1/work-order', { method: 'PUT', body: { ...order, state: 'done' } });
    expect(await read()).toMatchObject({ state: 'done' });
    const { body } = await t.control('/journal?operation=workers.workOrder');
    expect(body.entries.map((e: { status: number }) => e.status)).toEqual([404, 200, 200]);
  });

  it("keeps one tenant's work orders from another's", async () => {
    await t.control('/workers/w-1/work-order?email=grace@acme.test', { method: 'PUT', body: order });
    await expect(read()).rejects.toMatchObject({ status: 404 });
  });

  it('is gone after a reset', async () => {
    await t.control('/workers/w-1/work-order', { method: 'PUT', body: order });
    await t.control('/reset', { method: 'POST' });
    await t.signIn();
    await expect(read()).rejects.toMatchObject({ status: 404 });
  });
});
