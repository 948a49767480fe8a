import { request as httpRequest } from 'node:http';
import { afterAll, beforeAll, beforeEach, describe, expect, it } from 'vitest';
import { ApiError } from '../../web/src/lib/cloud/cloud-client';
import { RouteTable } from '../src/routes';
import { answerGeneric, TenantStore } from '../src/store';
import { startTestStandin, type TestStandin } from './support/standin';

// A key of the form the cloud accepts.
const botKey = '123456:secret-ABCDEFGHIJKLMNOPQRSTUVWXYZ0123';

const statusOf = (call: Promise<unknown>) =>
  call.then(
    () => 200,
    (error: unknown) => (error instanceof ApiError ? error.status : Promise.reject(error)),
  );

describe('the generic store', () => {
  let t: TestStandin;

  beforeAll(async () => {
    t = await startTestStandin();
  });
  beforeEach(async () => {
    await t.control('/reset', { body: {} });
    await t.signIn();
  });
  afterAll(() => t.close());

  it('lists, creates, reads, updates and deletes records of a collection', async () => {
    const made = await t.api.recurringTasks.create<{ id: string; name: string }>({ name: 'Wren', schedule: 'daily' });
    expect(made).toMatchObject({ id: expect.any(String), name: 'Wren', created_at: expect.any(String) });
    expect((await t.api.recurringTasks.list<Array<{ id: string }>>()).map((h) => h.id)).toContain(made.id);

    const changed = await t.api.recurringTasks.update(made.id, { color: '#112233' });
    expect(changed).toMatchObject({ id: made.id, name: 'Wren', color: '#112233' });
    await expect(t.api.recurringTasks.get(made.id)).resolves.toMatchObject({ color: '#112233' });

    await expect(t.api.recurringTasks.remove(made.id)).resolves.toBeUndefined();
    expect(await statusOf(t.api.recurringTasks.get(made.id))).toBe(404);
  });

  it('keeps nested collections apart per parent', async () => {
    const conversationId = t.seed.tenants[0]?.collections?.['/conversations']?.[0]?.id ?? '';
    await t.api.conversations.sendMessage(conversationId, { content: 'Hello' });
    const messages = await t.api.conversations.listMessages<Array<{ content: string }>>(conversationId, { limit: 200 });
    expect(messages.map((m) => m.content)).toEqual([
      'Good morning! What is on today?',
      'Morning! You have two meetings and a dentist appointment at 4.',
      'Hello',
    ]);
    await expect(t.api.conversations.listMessages('another', {})).resolves.toEqual([]);
  });

  it('pages a list with limit and offset', async () => {
    const titles = async (query: Record<string, number>) =>
      (await t.api.knowledge.list<Array<{ title: string }>>(query)).map((k) => k.title);
    expect(await titles({ limit: 1 })).toEqual(['Coffee order']);
    expect(await titles({ limit: 1, offset: 1 })).toEqual(['Morning routine']);
  });

  it('merges updates of settings documents into what was there', async () => {
    const updated = await t.api.user.updatePreferences({ world_look: 'forest' });
    expect(updated).toMatchObject({ world_look: 'forest', voice_mode: 'push_to_talk' });
    await expect(t.api.user.getPreferences()).resolves.toMatchObject({ world_look: 'forest' });
  });

  it('reads back what a POST stored on a readable path', () => {
    // The catalogue's one such path now has its own handler; the store's rule is read on a path of the same shape.
    const store = new TenantStore();
    const route = (method: 'GET' | 'POST') => ({
      ...new RouteTable().named(`billing.${method === 'GET' ? 'get' : 'save'}PaymentMethod`)!,
      template: '/settings-like/document',
    });
    const call = (method: 'GET' | 'POST', body?: unknown) =>
      answerGeneric(store, { route: route(method), params: {}, query: new URLSearchParams(), body });
    call('POST', { payment_method_id: 'pm_123' });
    expect(call('GET').body).toEqual({ payment_method_id: 'pm_123' });
  });

  it('answers an empty list for an unfilled list and an empty record for other reads', async () => {
    await expect(t.api.integrations.list()).resolves.toEqual([]);
    await expect(t.api.billing.getSubscription()).resolves.toEqual({});
  });

  it('answers routes open to everyone from a store outside every tenant', async () => {
    t.session.jwt = null;
    const tiers = await t.api.pricing.getTiers<Array<{ id: string }>>();
    expect(tiers.map((tier) => tier.id)).toEqual(['starter', 'plus', 'pro']);
  });

  it('makes records sent in the query alone, leaving secrets out', async () => {
    await t.api.memory.add('olvy', 'Olvy', 'Likes tea');
    await t.api.telegramBots.add({ helper_id: 'olvy', bot_token: botKey });
    const olvys = (await t.api.memory.list<Array<{ helper_id: string }>>()).filter((m) => m.helper_id === 'olvy');
    expect(olvys).toEqual([
      expect.objectContaining({
        helper_id: 'olvy',
        memory_type: 'fact',
        content: 'Likes tea',
        source: 'explicit_told',
      }),
    ]);
    const { bots } = await t.api.telegramBots.list<{ bots: Array<Record<string, unknown>> }>();
    expect(bots[0]).toMatchObject({ helper_id: 'olvy' });
    expect(bots[0]).not.toHaveProperty('bot_token');
    await t.api.memory.resetAll();
    await expect(t.api.memory.list()).resolves.toEqual([]);
  });

  it('keeps uploaded bytes and hands them back as a content address', async () => {
    const file = await t.api.files.upload<{ id: string; size_bytes: number; tags: string[] }>(
      new File(['hello'], 'hello.txt', { type: 'text/plain' }),
      undefined,
      ['a', 'b'],
    );
    expect(file).toMatchObject({ name: 'hello.txt', size_bytes: 5, tags: ['a', 'b'] });
    const first = await t.api.files.getContentUrl(file.id);
    expect(first.url).toBe(`data:text/plain;base64,${Buffer.from('hello').toString('base64')}`);

    await t.api.files.saveContent(file.id, 'changed');
    expect((await t.api.files.getContentUrl(file.id)).url).toContain(Buffer.from('changed').toString('base64'));
    await expect(t.api.files.get(file.id)).resolves.toMatchObject({ size_bytes: 7 });
  });

  it.each([
    [
      'a list as the update of a record',
      (s: TestStandin) => s.api.helpers.update('olvy', [] as unknown as object),
      400,
    ],
    ['an update of a record that is not there', (s: TestStandin) => s.api.goals.update('no-such-goal', {}), 404],
    ['a list as a new record of a collection', (s: TestStandin) => s.api.helpers.add([] as unknown as object), 400],
    ['an upload without a file', (s: TestStandin) => s.api.uploads.image('not a file' as unknown as Blob), 400],
  ])('refuses %s', async (_label, call, status) => {
    expect(await statusOf(call(t))).toBe(status);
  });
});

describe('paths outside the catalogue', () => {
  let t: TestStandin;
  beforeAll(async () => {
    t = await startTestStandin();
    await t.signIn();
  });
  afterAll(() => t.close());

  const auth = (s: TestStandin) => ({ Authorization: `Bearer ${s.session.jwt}`, 'Content-Type': 'application/json' });

  it.each([
    ['an unknown path', 'GET', '/api/no/such/thing', undefined, 404],
    ['a trailing slash', 'GET', '/api/helpers/', undefined, 404],
    ['a path outside the API', 'GET', '/helpers', undefined, 404],
    ['a known path with another method', 'PUT', '/api/helpers', undefined, 405],
    ['a body that is not JSON', 'POST', '/api/helpers', '{name:', 400],
  ])('answers %s with a JSON error', async (_label, method, path, body, status) => {
    const answer = await t.raw(path, { method, headers: auth(t), body });
    expect(answer.status).toBe(status);
    expect(await answer.json()).toEqual({ detail: expect.any(String) });
  });

  it('asks for sign-in on a signed-in path without a token', async () => {
    expect((await t.raw('/api/helpers')).status).toBe(401);
  });

  it.each([
    ['the development server', 'http://localhost:5173', true],
    ['the app scheme', 'olvy://localhost', true],
    ['an outside web page', 'https://evil.example', false],
    ['a browser extension', 'chrome-extension://abcdefghijklmnop', false],
    ['a local file', 'file://', false],
    ['another loopback page', 'http://127.0.0.1:4173', false],
  ])('lets %s read answers across origins: %s', async (_label, origin, allowed) => {
    const answer = await t.raw('/api/health', {
      method: 'OPTIONS',
      headers: { Origin: origin, 'Access-Control-Request-Method': 'GET' },
    });
    expect(answer.headers.get('access-control-allow-origin')).toBe(allowed ? origin : null);
    const read = await t.raw('/api/health', { headers: { Origin: origin } });
    expect(read.headers.get('access-control-allow-origin')).toBe(allowed ? origin : null);
  });

  it.each([
    ['its loopback address', (port: number) => `127.0.0.1:${port}`, true],
    ['localhost', (port: number) => `localhost:${port}`, true],
    ['a rebound name', (port: number) => `rebound.evil.example:${port}`, false],
    ['a bare address', () => '127.0.0.1', false],
  ])('answers a request made to %s: %s', async (_label, host, answered) => {
    const status = await new Promise<number>((done, fail) => {
      const request = httpRequest(
        { host: '127.0.0.1', port: t.running.port, path: '/api/health', headers: { Host: host(t.running.port) } },
        (response) => {
          response.resume();
          done(response.statusCode ?? 0);
        },
      );
      request.on('error', fail);
      request.end();
    });
    expect(status).toBe(answered ? 200 : 421);
  });

  it('lets an allowed page read the event stream across origins', async () => {
    const controller = new AbortController();
    const answer = await t.raw(`/api/stream?token=${t.session.jwt}`, {
      headers: { Origin: 'http://127.0.0.1:5173' },
      signal: controller.signal,
    });
    expect(answer.headers.get('content-type')).toContain('text/event-stream');
    expect(answer.headers.get('access-control-allow-origin')).toBe('http://127.0.0.1:5173');
    controller.abort();
  });
});
