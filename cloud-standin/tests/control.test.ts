import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { createApp } from '../src/app';
import { CONTROL_HEADER } from '../src/control';
import { loadSeed } from '../src/seed';
import { Standin } from '../src/state';
import { openEventStream, type SseStream } from './support/sse';
import { CONTROL_TOKEN, startTestStandin, type TestStandin } from './support/standin';

// A key of the form the cloud accepts.
const botKey = '123456:secret-ABCDEFGHIJKLMNOPQRSTUVWXYZ0123';

describe('control interface access', () => {
  let t: TestStandin | undefined;
  afterEach(async () => {
    await t?.close();
    t = undefined;
  });

  it('does not exist without a control token, whatever the request sends', async () => {
    t = await startTestStandin({ controlToken: undefined });
    const answer = await t.raw('/__control/journal', { headers: { [CONTROL_HEADER]: CONTROL_TOKEN } });
    expect(answer.status).toBe(404);
  });

  it.each([
    ['no token', {}],
    ['a wrong token', { [CONTROL_HEADER]: 'guess' }],
    ['a longer token', { [CONTROL_HEADER]: `${CONTROL_TOKEN}x` }],
  ])('refuses %s', async (_label, headers: Record<string, string>) => {
    t = await startTestStandin();
    expect((await t.raw('/__control/journal', { headers })).status).toBe(403);
  });

  it('refuses a caller whose address is not loopback', async () => {
    const app = createApp(new Standin({ seed: loadSeed(), controlToken: CONTROL_TOKEN }));
    // Served without a socket, the caller's address is unknown, which counts as not loopback.
    const answer = await app.request('/__control/journal', { headers: { [CONTROL_HEADER]: CONTROL_TOKEN } });
    expect(answer.status).toBe(403);
  });
});

describe('control interface', () => {
  let t: TestStandin;
  const open: SseStream[] = [];

  beforeEach(async () => {
    t = await startTestStandin();
    await t.signIn();
  });
  afterEach(async () => {
    for (const stream of open.splice(0)) stream.close();
    await t.close();
  });

  async function listen(address: string): Promise<SseStream> {
    const stream = await openEventStream(address);
    open.push(stream);
    return stream;
  }

  it('pushes an event onto the named stream only', async () => {
    const conversationId = t.seed.tenants[0]?.collections?.['/conversations']?.[0]?.id ?? '';
    const tenant = await listen(t.api.conversations.tenantStreamUrl());
    const conversation = await listen(t.api.conversations.streamUrl(conversationId));

    const pushed = await t.control('/streams/push', {
      body: {
        stream: `conversation:${conversationId}`,
        event: 'message_delta',
        data: { helper_name: 'Olvy', delta: 'Hi' },
      },
    });
    expect(pushed.body).toEqual({ delivered: 1 });
    const event = await conversation.next();
    expect([event?.event, JSON.parse(event?.data ?? '{}')]).toEqual([
      'message_delta',
      { helper_name: 'Olvy', delta: 'Hi' },
    ]);

    await t.control('/streams/push', { body: { event: 'goals_changed' } });
    expect((await tenant.next())?.event).toBe('goals_changed');
  });

  it("keeps one tenant's events from another tenant's stream", async () => {
    const other = await t.api.auth.signup<{ jwt?: string }>({
      email: 'bea@elsewhere.test',
      password: 'a-long-password',
    });
    // Confirmed, so only the tenant line is what refuses.
    await t.control('/user', { method: 'PATCH', body: { email: 'bea@elsewhere.test', email_verified: true } });
    t.session.jwt = other.jwt ?? null;
    const theirs = await listen(t.api.conversations.tenantStreamUrl());
    expect((await t.control('/streams/push', { body: { event: 'goals_changed' } })).body).toEqual({ delivered: 0 });
    await t.control('/streams/push', { body: { event: 'automations_changed', email: 'bea@elsewhere.test' } });
    expect((await theirs.next())?.event).toBe('automations_changed');
  });

  it('drops open streams, which the client may open again', async () => {
    const first = await listen(t.api.conversations.tenantStreamUrl());
    expect((await t.control('/streams')).body).toEqual({ open: 1 });
    expect((await t.control('/streams/drop', { body: {} })).body).toEqual({ dropped: 1 });
    await expect(first.next()).resolves.toBeUndefined();

    const second = await listen(t.api.conversations.tenantStreamUrl());
    await t.control('/streams/push', { body: { event: 'goals_changed' } });
    expect((await second.next())?.event).toBe('goals_changed');
  });

  it('sends raw data text unchanged, and JSON otherwise', async () => {
    const stream = await listen(t.api.conversations.tenantStreamUrl());
    await t.control('/streams/push', { body: { event: 'subscription_changed', raw: '{not json' } });
    await t.control('/streams/push', { body: { event: 'subscription_changed', data: { billing_mode: 'byo' } } });
    expect((await stream.next())?.data).toBe('{not json');
    expect(JSON.parse((await stream.next())?.data ?? '')).toEqual({ billing_mode: 'byo' });
  });

  it('refuses the next tenant-stream requests it was told to, journalling each', async () => {
    expect((await t.control('/streams/refuse', { body: { count: 2 } })).body).toEqual({ count: 2 });
    const statuses: number[] = [];
    for (let i = 0; i < 3; i++) {
      const stream = await listen(t.api.conversations.tenantStreamUrl());
      statuses.push(stream.status);
    }
    expect(statuses).toEqual([503, 503, 200]);
    const entries = (await t.control('/journal?operation=conversations.tenantStreamUrl')).body.entries;
    expect(entries.map((e: { status: number }) => e.status)).toEqual([503, 503, 200]);
  });

  it('forgets a stream once the client closes it', async () => {
    const stream = await listen(t.api.conversations.tenantStreamUrl());
    expect((await t.control('/streams')).body).toEqual({ open: 1 });
    stream.close();
    let open = 1;
    for (let tries = 0; tries < 100 && open > 0; tries++) {
      await new Promise((resolve) => setTimeout(resolve, 10));
      open = (await t.control('/streams')).body.open;
    }
    expect(open).toBe(0);
  });

  it('refuses a stream without a valid token in its address', async () => {
    t.session.jwt = 'not.a.token';
    const stream = await listen(t.api.conversations.tenantStreamUrl());
    expect(stream.status).toBe(401);
  });

  it('resets the data and ends every session', async () => {
    await t.api.helpers.add({ name: 'Temp' });
    await t.control('/reset', { body: {} });
    await t.signIn();
    const helpers = await t.api.helpers.list<Array<{ name: string }>>();
    expect(helpers.map((h) => h.name)).toEqual(['Olvy', 'Juno', 'Pax', 'Scout']);
    expect((await t.control('/journal')).body.entries.map((e: { operation: string }) => e.operation)).toEqual([
      'auth.login',
      'helpers.list',
    ]);
  });

  it('reads the journal with secrets masked in paths, queries and bodies', async () => {
    const stream = await listen(t.api.conversations.tenantStreamUrl());
    stream.close();
    await t.api.auth.verify('reset-token-value');
    await t.api.telegramBots.add({ helper_id: 'olvy', bot_token: botKey });
    const { entries } = (await t.control('/journal')).body;
    const text = JSON.stringify(entries);
    expect(text).not.toContain(t.session.jwt ?? 'no session');
    expect(text).not.toContain(t.seed.users[0]?.password ?? 'no password');
    expect(text).not.toContain('reset-token-value');
    expect(text).not.toContain(botKey);
    expect(entries.map((e: { path: string }) => e.path)).toEqual([
      '/auth/login',
      '/stream',
      '/auth/verify/[redacted]',
      '/integrations/telegram/bots',
    ]);
    expect(entries[0].body).toMatchObject({ password: '[redacted]' });
    expect(entries[1].query).toEqual({ token: '[redacted]' });
  });

  it('reads the journal from a given position and by operation', async () => {
    await t.api.helpers.list();
    await t.api.goals.list();
    const all = (await t.control('/journal')).body.entries;
    const since = (await t.control(`/journal?since=${all[1].seq}`)).body.entries;
    expect(since.map((e: { operation: string }) => e.operation)).toEqual(['goals.list']);
    const byName = (await t.control('/journal?operation=helpers.list')).body.entries;
    expect(byName).toHaveLength(1);
  });

  it.each([
    ['an unknown refusal mode', '/refresh/refuse', { mode: 'loud' }],
    ['an event name with a line break', '/streams/push', { event: 'a\nb' }],
    ['raw data that is not text', '/streams/push', { event: 'goals_changed', raw: 5 }],
    ['a refusal count that is not a whole number', '/streams/refuse', { count: 1.5 }],
    ['an action without a verb', '/local-actions', {}],
  ])('refuses %s', async (_label, path, body) => {
    expect((await t.control(path, { body })).status).toBe(400);
  });
});
