import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { startTestStandin, type TestStandin } from './support/standin';

describe('the voice room calls', () => {
  let t: TestStandin;
  beforeEach(async () => {
    t = await startTestStandin();
    await t.signIn();
  });
  afterEach(() => t.close());

  const journal = async (operation: string) =>
    (await t.control(`/journal?operation=${operation}`)).body.entries as Array<Record<string, unknown>>;
  const post = (path: string, body: unknown) =>
    t.raw(`/api${path}`, {
      method: 'POST',
      headers: { Authorization: `Bearer ${t.session.jwt}`, 'Content-Type': 'application/json' },
      body: JSON.stringify(body),
    });

  it('grants the room asked, else a fresh one, pointing at this server, with the token masked in the journal', async () => {
    const asked = (await t.direct.livekit.token({ room: 'voice-u1-abc123', helper_id: 'h1' })) as Record<
      string,
      string
    >;
    expect(asked).toMatchObject({ room: 'voice-u1-abc123' });
    expect(asked.token).toMatch(/\S/);
    expect(new URL(asked.url!).host).toBe(new URL(t.running.url).host);
    expect(await t.direct.livekit.token({})).toMatchObject({ room: 'test-2' });
    const entries = await journal('livekit.token');
    expect(entries.map((e) => e.body)).toEqual([{ room: 'voice-u1-abc123', helper_id: 'h1' }, {}]);
    expect(JSON.stringify(entries)).not.toContain(asked.token);
  });

  it.each([402, 500])('refuses the token with %i through the failure switch, once', async (status) => {
    await t.control('/fail-next', { body: { method: 'POST', path: '/livekit/token', status } });
    await expect(t.direct.livekit.token({ room: 'r' })).rejects.toMatchObject({ status });
    await expect(t.direct.livekit.token({ room: 'r' })).resolves.toMatchObject({ room: 'r' });
  });

  it('takes a swap and the wake and sleep signals, journalled, and refuses them without a room', async () => {
    const swap = { helper_id: 'h2', helper_name: 'Juno', voice_id: 'voice-maya', room: 'r1' };
    expect(await t.direct.livekit.swap(swap)).toEqual({ ok: true, reason: null });
    expect(await t.direct.livekit.wake('wake', 'r1')).toEqual({ ok: true });
    expect(await t.direct.livekit.wake('sleep', 'r1')).toEqual({ ok: true });
    expect((await journal('livekit.swap')).map((e) => e.body)).toEqual([swap]);
    expect((await journal('livekit.wake')).map((e) => e.body)).toEqual([
      { action: 'wake', room: 'r1' },
      { action: 'sleep', room: 'r1' },
    ]);
    expect((await post('/livekit/swap', { helper_id: 'h2' })).status).toBe(400);
    expect((await post('/livekit/wake', { action: 'nap', room: 'r1' })).status).toBe(400);
    expect((await post('/livekit/wake', { action: 'wake' })).status).toBe(400);
  });

  it('wants a signed-in caller', async () => {
    const answer = await t.raw('/api/livekit/token', {
      method: 'POST',
      headers: { 'Content-Type': 'application/json' },
      body: '{}',
    });
    expect(answer.status).toBe(401);
  });
});
