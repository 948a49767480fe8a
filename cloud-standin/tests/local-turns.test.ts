import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { startTestStandin, type TestStandin } from './support/standin';

const juno = '3f6c1a52-8d2e-4b7a-9c11-5e0d4f7a2b01';
const junoChat = '6f8b0d2c-3e5a-4b7c-9d1f-2a4b6c8e0f02';

describe('turns on the user’s own Claude Code tool', () => {
  let t: TestStandin;
  let slept: number[];

  beforeEach(async () => {
    slept = [];
    t = await startTestStandin({ sleep: async (ms) => void slept.push(ms) });
    await t.signIn();
  });
  afterEach(() => t.close());

  const journal = async (operation: string) =>
    (await t.control(`/journal?operation=${operation}`)).body.entries as Array<Record<string, unknown>>;
  const post = async (path: string, body: unknown) =>
    (
      await t.raw(`/api${path}`, {
        method: 'POST',
        headers: { 'Content-Type': 'application/json', Authorization: `Bearer ${t.session.jwt}` },
        body: JSON.stringify(body),
      })
    ).status;

  describe('the turn context', () => {
    it('answers nothing at once until the control interface sets a context and a delay', async () => {
      expect(await t.api.byoSub.turnContext(juno, 'hello')).toEqual({});
      expect(slept).toEqual([]);
      const context = { current_time: 'Noon', persona_notes: 'Brief answers' };
      const set = await t.control('/turn-context', { method: 'PUT', body: { context, delay_ms: 7000 } });
      expect(set.status).toBe(200);
      const answer = await t.api.byoSub.turnContext<Record<string, string>>(juno, 'hello');
      expect(Object.entries(answer)).toEqual(Object.entries(context));
      expect(slept).toEqual([7000]);
      expect(await journal('byoSub.turnContext')).toEqual([
        expect.objectContaining({ path: `/byo-sub/turn-context/${juno}`, status: 200 }),
        expect.objectContaining({ status: 200 }),
      ]);
      await t.control('/reset', { method: 'POST' });
      await t.signIn();
      expect(await t.api.byoSub.turnContext(juno, 'again')).toEqual({});
      expect(slept).toEqual([7000]);
    });

    it.each([
      ['a context that is not named texts', { context: { a: 1 } }],
      ['a negative delay', { delay_ms: -1 }],
      ['a delay over a minute', { delay_ms: 60_001 }],
    ])('refuses %s', async (_name, body) => {
      expect((await t.control('/turn-context', { method: 'PUT', body })).status).toBe(400);
    });

    it('refuses an unknown companion', async () => {
      await expect(t.api.byoSub.turnContext('nobody', 'x')).rejects.toMatchObject({ status: 404 });
    });
  });

  it("stores the user's message and each reply segment in the conversation, and journals them", async () => {
    const base = { conversation_id: junoChat, helper_id: juno, helper_name: 'Juno' };
    await t.api.byoSub.persist({ ...base, user_content: 'Plan my week', assistant_response: '', message_id: 'byo-1' });
    await t.api.byoSub.persist({
      ...base,
      user_content: '',
      assistant_response: 'Monday first.',
      message_id: 'byo-1',
      continuing: true,
    });
    await t.api.byoSub.persist({ ...base, user_content: '', assistant_response: 'Then Tuesday.', message_id: 'byo-2' });
    const messages = await t.api.conversations.listMessages<Array<Record<string, unknown>>>(junoChat, {});
    expect(messages.map((m) => [m.id, m.direction, m.content])).toEqual([
      ['byo-1-user', 'inbound', 'Plan my week'],
      ['byo-1', 'outbound', 'Monday first.'],
      ['byo-2', 'outbound', 'Then Tuesday.'],
    ]);
    const entries = await journal('byoSub.persist');
    expect(entries.map((e) => [(e.body as Record<string, unknown>).message_id, e.status])).toEqual([
      ['byo-1', 200],
      ['byo-1', 200],
      ['byo-2', 200],
    ]);
    expect((entries[1]!.body as Record<string, unknown>).continuing).toBe(true);
  });

  it.each([
    ['no conversation', { message_id: 'm', user_content: 'x' }, 400],
    ['an unknown conversation', { conversation_id: 'nope', message_id: 'm', user_content: 'x' }, 404],
    ['no message id', { conversation_id: junoChat, user_content: 'x' }, 400],
    ['continuing that is not true', { conversation_id: junoChat, message_id: 'm', continuing: false }, 400],
    ['extra data that is not an object', { conversation_id: junoChat, message_id: 'm', extra_data: 'x' }, 400],
  ])('refuses a persist with %s', async (_name, body, status) => {
    expect(await post('/byo-sub/persist', body)).toBe(status);
  });

  it('takes streamed deltas, answers each commit with a new message id, and takes the end', async () => {
    const path = `/conversations/${junoChat}/byo-sub-stream`;
    expect(await t.api.conversations.byoSubStream(junoChat, { message_id: 'm-1', delta: 'Hel' })).toEqual({ ok: true });
    const first = await t.api.conversations.byoSubStream<{ new_message_id: string }>(junoChat, {
      message_id: 'm-1',
      commit: true,
      text: 'Hello.',
    });
    const second = await t.api.conversations.byoSubStream<{ new_message_id: string }>(junoChat, {
      message_id: 'm-1',
      commit: true,
      text: 'Again.',
    });
    expect(first.new_message_id).toMatch(/^byo-seg-/);
    expect(second.new_message_id).not.toBe(first.new_message_id);
    await t.api.conversations.byoSubStream(junoChat, {
      message_id: 'm-1',
      done: true,
      full_text: 'Hello. Again.',
      dispatch_task_id: 't-1',
    });
    const entries = await journal('conversations.byoSubStream');
    expect(entries.map((e) => [e.path, e.body])).toEqual([
      [path, { message_id: 'm-1', delta: 'Hel' }],
      [path, { message_id: 'm-1', commit: true, text: 'Hello.' }],
      [path, { message_id: 'm-1', commit: true, text: 'Again.' }],
      [path, { message_id: 'm-1', done: true, full_text: 'Hello. Again.', dispatch_task_id: 't-1' }],
    ]);
  });

  it.each([
    ['no message id', junoChat, { delta: 'x' }, 400],
    ['neither a delta, a commit nor an end', junoChat, { message_id: 'm' }, 400],
    ['an end without its text', junoChat, { message_id: 'm', done: true }, 400],
    ['an unknown conversation', 'nope', { message_id: 'm', delta: 'x' }, 404],
  ])('refuses a stream post with %s', async (_name, conversation, body, status) => {
    expect(await post(`/conversations/${conversation}/byo-sub-stream`, body)).toBe(status);
  });

  it.each([
    ['a result', { task_id: 'bg-1', result_text: 'Filed.' }, 200],
    ['an error', { task_id: 'bg-1', error: 'turn timed out' }, 200],
    ['both', { task_id: 'bg-1', result_text: '', error: 'x' }, 400],
    ['neither', { task_id: 'bg-1' }, 400],
    ['no task', { result_text: 'x' }, 400],
  ])('takes a background outcome with %s', async (_name, body, status) => {
    expect(await post('/conversations/byo-sub/background-result', body)).toBe(status);
    const entries = await journal('byoSubBackground.result');
    expect(entries).toEqual([expect.objectContaining({ body, status })]);
  });
});
