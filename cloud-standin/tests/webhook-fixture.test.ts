import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { startTestStandin, type TestStandin } from './support/standin';

describe('the webhook fixture', () => {
  let t: TestStandin;

  beforeEach(async () => {
    t = await startTestStandin();
  });
  afterEach(() => t.close());

  const read = async (name: string, origin?: string) => {
    const answer = await t.raw(`/__fixtures/webhook/${name}`, origin ? { headers: { Origin: origin } } : undefined);
    return {
      status: answer.status,
      body: await answer.text(),
      allowed: answer.headers.get('access-control-allow-origin'),
    };
  };

  it('answers read by read what was set, the last answer repeating, and journals each read', async () => {
    const set = await t.control('/webhook/sales', {
      method: 'PUT',
      body: { answers: [{ a: { b: 120 } }, { status: 503 }, { a: { b: 100 } }] },
    });
    expect(set.status).toBe(200);
    expect(await read('sales')).toMatchObject({ status: 200, body: '{"a":{"b":120}}' });
    expect((await read('sales')).status).toBe(503);
    expect(await read('sales')).toMatchObject({ status: 200, body: '{"a":{"b":100}}' });
    expect(await read('sales')).toMatchObject({ status: 200, body: '{"a":{"b":100}}' });
    const reads = t.running.standin.journal.list().filter((entry) => entry.operation === 'fixtures.webhook');
    expect(reads.map((entry) => [entry.path, entry.status])).toEqual([
      ['/__fixtures/webhook/sales', 200],
      ['/__fixtures/webhook/sales', 503],
      ['/__fixtures/webhook/sales', 200],
      ['/__fixtures/webhook/sales', 200],
    ]);
  });

  it('lets only the app pages read it, knows no unset name, and forgets every fixture on reset', async () => {
    await t.control('/webhook/feed', { method: 'PUT', body: { answers: [[{ source: 'github' }]] } });
    expect((await read('feed', 'olvy://localhost')).allowed).toBe('olvy://localhost');
    expect((await read('feed', 'https://evil.example')).allowed).toBeNull();
    expect((await read('other')).status).toBe(404);
    await t.control('/reset', { method: 'POST' });
    expect((await read('feed')).status).toBe(404);
  });

  it.each([
    ['no answers', 'ok', { answers: [] }],
    ['answers that are not a list', 'ok', { answers: { a: 1 } }],
    ['a name with a slash encoded', 'a%2Fb', { answers: [1] }],
  ])('refuses %s', async (_case, name, body) => {
    expect((await t.control(`/webhook/${name}`, { method: 'PUT', body })).status).toBe(400);
  });
});
