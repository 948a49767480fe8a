import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { openEventStream, type SseStream } from './support/sse';
import { startTestStandin, type TestStandin } from './support/standin';

const olvyChat = '5e7a9c1b-2d4f-4a6b-8c0e-1f3a5b7d9e01';
const junoChat = '6f8b0d2c-3e5a-4b7c-9d1f-2a4b6c8e0f02';

describe('conversations', () => {
  let t: TestStandin;
  let stream: SseStream | undefined;

  beforeEach(async () => {
    t = await startTestStandin();
    await t.signIn();
  });
  afterEach(async () => {
    stream?.close();
    await t.close();
  });

  async function events(count: number) {
    const seen: Array<{ event: string; data: Record<string, unknown> }> = [];
    while (seen.length < count) {
      const next = await stream!.next();
      if (!next) break;
      seen.push({ event: next.event, data: JSON.parse(next.data) });
    }
    return seen;
  }

  it('lists the seeded web conversations as active', async () => {
    const list = await t.api.conversations.list<Array<{ status: string; channel: string }>>();
    expect(list.map((c) => [c.status, c.channel])).toEqual([
      ['active', 'web'],
      ['active', 'web'],
    ]);
  });

  it('streams the scripted reply under the companion name, then keeps it among the messages', async () => {
    stream = await openEventStream(t.api.conversations.tenantStreamUrl());
    await t.control('/replies/next', { body: { text: 'Hello there!', chunk_size: 5, pause_ms: 0 } });
    await t.api.conversations.sendMessage(junoChat, { content: 'Hi Juno', content_type: 'text' });
    const seen = await events(5);
    expect(seen.map((e) => e.event)).toEqual([
      'message_start',
      'message_delta',
      'message_delta',
      'message_delta',
      'message_end',
    ]);
    expect(seen.slice(1, 4).map((e) => e.data.delta)).toEqual(['Hello', ' ther', 'e!']);
    const end = seen[4]!.data;
    expect([end.helper_name, end.full_text, end.message_id]).toEqual([
      'Juno',
      'Hello there!',
      seen[0]!.data.message_id,
    ]);

    const messages = await t.api.conversations.listMessages<Array<{ content: string; direction: string }>>(junoChat, {
      limit: 1,
    });
    expect(messages.map((m) => [m.direction, m.content])).toEqual([['outbound', 'Hello there!']]);
    const both = await t.api.conversations.listMessages<Array<{ content: string }>>(junoChat, { limit: 2 });
    expect(both.map((m) => m.content)).toEqual(['Hi Juno', 'Hello there!']);
  });

  it('holds the first chunk back for the pause asked for', async () => {
    stream = await openEventStream(t.api.conversations.tenantStreamUrl());
    await t.control('/replies/next', { body: { text: 'Hi!', chunk_size: 5, pause_ms: 0, first_pause_ms: 600 } });
    await t.api.conversations.sendMessage(olvyChat, { content: 'Anyone there?' });
    expect((await events(1)).map((e) => e.event)).toEqual(['message_start']);
    await expect(stream.next(300)).rejects.toThrow();
    expect((await events(2)).map((e) => [e.event, e.data.delta])).toEqual([
      ['message_delta', 'Hi!'],
      ['message_end', undefined],
    ]);
    expect((await t.control('/replies/next', { body: { text: 'x', first_pause_ms: -1 } })).status).toBe(400);
  });

  it('answers a message sent during a reply after that reply ends', async () => {
    stream = await openEventStream(t.api.conversations.tenantStreamUrl());
    await t.control('/replies/next', { body: { text: 'first reply', chunk_size: 4, pause_ms: 20 } });
    await t.api.conversations.sendMessage(olvyChat, { content: 'One' });
    expect((await events(2)).map((e) => e.event)).toEqual(['message_start', 'message_delta']);
    await t.control('/replies/next', { body: { text: 'second', chunk_size: 6, pause_ms: 0 } });
    await t.api.conversations.sendMessage(olvyChat, { content: 'Two' });
    const rest = await events(6);
    expect(rest.map((e) => [e.event, e.data.delta ?? e.data.full_text ?? null])).toEqual([
      ['message_delta', 't re'],
      ['message_delta', 'ply'],
      ['message_end', 'first reply'],
      ['message_start', null],
      ['message_delta', 'second'],
      ['message_end', 'second'],
    ]);
    const messages = await t.api.conversations.listMessages<Array<{ content: string }>>(olvyChat, { limit: 4 });
    expect(messages.map((m) => m.content)).toEqual(['One', 'Two', 'first reply', 'second']);
  });

  it('stops a reply in progress on cancel', async () => {
    stream = await openEventStream(t.api.conversations.tenantStreamUrl());
    await t.control('/replies/next', { body: { text: 'a'.repeat(50), chunk_size: 1, pause_ms: 20 } });
    await t.api.conversations.sendMessage(olvyChat, { content: 'Long one, please' });
    await events(3);
    expect(await t.api.conversations.cancel(olvyChat)).toEqual({ cancelled: true });
    const after: string[] = [];
    for (;;) {
      const next = await stream.next(300).catch(() => undefined);
      if (!next) break;
      after.push(next.event);
    }
    expect(after.length).toBeLessThanOrEqual(1);
    expect(after).not.toContain('message_end');
  });

  it('answers the usage modes the control interface sets', async () => {
    expect(await t.api.user.getUsage()).toMatchObject({ billing_mode: 'subscription', inference_mode: 'all_api' });
    await t.control('/user', { method: 'PATCH', body: { inference_mode: 'claude_code' } });
    expect(await t.api.user.getUsage()).toMatchObject({ billing_mode: 'subscription', inference_mode: 'claude_code' });
    expect((await t.control('/user', { method: 'PATCH', body: { inference_mode: 'fast' } })).status).toBe(400);
  });

  it('creates an active web conversation', async () => {
    const made = await t.api.conversations.create<{ status: string; channel: string; title: string }>({
      title: 'Pax Chat',
    });
    expect([made.status, made.channel, made.title]).toEqual(['active', 'web', 'Pax Chat']);
  });
});
