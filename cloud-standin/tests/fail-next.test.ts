import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { startTestStandin, type TestStandin } from './support/standin';

describe('the shared failure switch', () => {
  let t: TestStandin;
  const api = (path: string, init: RequestInit = {}) =>
    t.raw(`/api${path}`, {
      ...init,
      headers: { Authorization: `Bearer ${t.session.jwt}`, 'Content-Type': 'application/json' },
    });

  beforeEach(async () => {
    t = await startTestStandin();
    await t.signIn();
  });
  afterEach(() => t.close());

  it('refuses the next matching operations only, then answers as before', async () => {
    await t.control('/fail-next', {
      body: { operation: 'customFunctions.list', count: 2, status: 503, detail: 'down' },
    });
    const answers = [];
    for (let i = 0; i < 3; i++) {
      const answer = await api('/functions');
      answers.push([answer.status, await answer.text()]);
    }
    expect(answers).toEqual([
      [503, '{"detail":"down"}'],
      [503, '{"detail":"down"}'],
      [200, '[]'],
    ]);
    // Another operation was never touched, and each refusal is in the journal.
    expect((await api('/user/profile')).status).toBe(200);
    const journal = (await t.control('/journal?operation=customFunctions.list')).body.entries;
    expect(journal.map((e: { status: number }) => e.status)).toEqual([503, 503, 200]);
  });

  it('matches a method and a concrete path, with 500 and an empty body by default', async () => {
    await t.control('/fail-next', { body: { method: 'post', path: '/functions' } });
    const refused = await api('/functions', { method: 'POST', body: JSON.stringify({ name: 'x' }) });
    expect([refused.status, await refused.text()]).toEqual([500, '']);
    expect((await api('/functions')).status).toBe(200);
    const created = await api('/functions', { method: 'POST', body: JSON.stringify({ name: 'x' }) });
    expect(created.status).toBe(201);
  });

  it('drops the connection without an answer for status "none"', async () => {
    await t.control('/fail-next', { body: { operation: 'customFunctions.list', status: 'none' } });
    await expect(api('/functions')).rejects.toThrow();
    expect((await api('/functions')).status).toBe(200);
  });

  it('is cleared by a reset', async () => {
    await t.control('/fail-next', { body: { operation: 'user.getProfile' } });
    await t.control('/reset', { body: {} });
    await t.signIn();
    expect((await api('/user/profile')).status).toBe(200);
  });

  it.each([
    ['no target', {}],
    ['both targets', { operation: 'a.b', method: 'GET', path: '/x' }],
    ['a method without a path', { method: 'GET' }],
    ['a relative path', { method: 'GET', path: 'x' }],
    ['an unknown method', { method: 'TRACE', path: '/x' }],
    ['a zero count', { operation: 'a.b', count: 0 }],
    ['a success status', { operation: 'a.b', status: 200 }],
    ['a detail that is not text', { operation: 'a.b', detail: 5 }],
    ['an unknown field', { operation: 'a.b', times: 2 }],
  ])('refuses a rule with %s', async (_label, body) => {
    expect((await t.control('/fail-next', { body })).status).toBe(400);
  });
});
