import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { openEventStream, type SseStream } from './support/sse';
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
    expect(new URL(asked.url!).pathname).toBe('/standin-voice-room');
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

  describe('the stand-in room', () => {
    const streams: SseStream[] = [];
    afterEach(() => streams.splice(0).forEach((stream) => stream.close()));

    const grant = async (room: string) =>
      (await t.direct.livekit.token({ room, helper_id: 'h1' })) as { token: string; url: string; room: string };
    const join = async (url: string, token: string) => {
      const stream = await openEventStream(`${url}/events?access_token=${encodeURIComponent(token)}`, {
        Origin: 'olvy://localhost',
      });
      streams.push(stream);
      return stream;
    };
    const send = (url: string, token: string, body: unknown) =>
      t.raw(new URL(`${url}/send`).pathname, {
        method: 'POST',
        headers: { Authorization: `Bearer ${token}`, 'Content-Type': 'application/json' },
        body: JSON.stringify(body),
      });
    const event = async (stream: SseStream) => {
      const next = await stream.next();
      return next && { event: next.event, data: JSON.parse(next.data) as unknown };
    };
    const rooms = async () => (await t.control('/voice-rooms')).body.rooms as Array<Record<string, unknown>>;

    it('joins with the token, keeps what the page sends, and plays what a test scripts', async () => {
      const { token, url } = await grant('voice-u1-abc123');
      const stream = await join(url, token);
      expect(stream.status).toBe(200);
      expect(await event(stream)).toEqual({ event: 'joined', data: { room: 'voice-u1-abc123' } });

      expect((await send(url, token, { text: 'wake' })).status).toBe(204);
      expect((await send(url, token, { microphone: 'on' })).status).toBe(204);
      expect(await rooms()).toEqual([{ room: 'voice-u1-abc123', joined: true, sent: ['wake'], microphone: 'on' }]);

      const script = {
        agent_state: 'speaking',
        speakers: { user: false, agent: true },
        data: '{"event":"show_place","place":"brain"}',
      };
      expect((await t.control('/voice-rooms', { body: script })).body).toEqual({ reached: 1 });
      expect(await event(stream)).toEqual({ event: 'agent_state', data: { state: 'speaking' } });
      expect(await event(stream)).toEqual({ event: 'speakers', data: { user: false, agent: true } });
      expect(await event(stream)).toEqual({ event: 'data', data: { text: script.data } });

      expect((await t.control('/voice-rooms', { body: { room: 'another' } })).body).toEqual({ reached: 0 });
      expect((await t.control('/voice-rooms', { body: { drop: true } })).body).toEqual({ reached: 1 });
      expect(await stream.next()).toBeUndefined();
      expect((await rooms())[0]).toMatchObject({ joined: false });
      expect((await send(url, token, { text: 'late' })).status).toBe(409);
    });

    it('answers a swap request as the agent does: started, then ready', async () => {
      const { token, url } = await grant('r-swap');
      const stream = await join(url, token);
      await event(stream);
      await send(url, token, { text: JSON.stringify({ action: 'swap', helper_id: 'h2', helper_name: 'Juno' }) });
      expect(await event(stream)).toEqual({
        event: 'data',
        data: { text: '{"event":"swap_started","helper_id":"h2"}' },
      });
      expect(await event(stream)).toEqual({ event: 'data', data: { text: '{"event":"swap_ready","helper_id":"h2"}' } });
    });

    it('refuses a token it never gave, joins a test refused, and sends that are not text or a microphone state', async () => {
      const { token, url } = await grant('r-refused');
      expect((await join(url, 'standin-voice-made-up')).status).toBe(401);
      await t.control('/voice-rooms/refuse-joins', { body: { count: 1 } });
      expect((await join(url, token)).status).toBe(503);
      const stream = await join(url, token);
      expect(await event(stream)).toMatchObject({ event: 'joined' });
      expect((await send(url, token, { microphone: 'loud' })).status).toBe(400);
      expect((await send(url, 'standin-voice-made-up', { text: 'x' })).status).toBe(401);
      expect((await t.control('/voice-rooms', { body: { agent_state: 'dancing' } })).status).toBe(400);
    });

    it('lets a reset close the rooms and forget their tokens', async () => {
      const { token, url } = await grant('r-reset');
      const stream = await join(url, token);
      await event(stream);
      await t.control('/reset', { body: {} });
      expect(await stream.next()).toBeUndefined();
      expect((await join(url, token)).status).toBe(401);
    });
  });
});
