import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { openEventStream, type SseStream } from './support/sse';
import { startTestStandin, type TestStandin } from './support/standin';

const juno = '3f6c1a52-8d2e-4b7a-9c11-5e0d4f7a2b01';

describe('team members', () => {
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

  async function nextUpdate() {
    const next = await stream!.next();
    expect(next?.event).toBe('companion_updated');
    return JSON.parse(next!.data) as Record<string, unknown>;
  }

  it('keeps an update and announces it with the fields the interface reads', async () => {
    stream = await openEventStream(t.api.conversations.tenantStreamUrl());
    const updated = await t.api.helpers.update<Record<string, unknown>>('olvy', { color: '#26d968' });
    expect(updated).toMatchObject({ id: 'olvy', name: 'Olvy', color: '#26d968' });
    expect(await nextUpdate()).toEqual({
      companion_id: 'olvy',
      id: 'olvy',
      name: 'Olvy',
      color: '#26d968',
      is_orchestrator: true,
      agent_type: 'orchestrator',
      role: 'lead companion',
      persona_changed: false,
    });
    expect(await t.api.helpers.get('olvy')).toMatchObject({ color: '#26d968' });

    await t.api.helpers.update(juno, { name: 'June', persona: 'Brief.' });
    expect(await nextUpdate()).toMatchObject({ id: juno, name: 'June', old_name: 'Juno', persona_changed: true });
  });

  it.each([
    ['an unknown member', 'nobody', { color: '#000000' }, 404],
    ['a body that is not an object', 'olvy', ['#000000'], 400],
  ])('refuses %s', async (_case, id, body, status) => {
    await expect(t.api.helpers.update(id, body as never)).rejects.toMatchObject({ status });
  });

  it('seeds the world look as a record', async () => {
    expect(await t.api.user.getPreferences()).toMatchObject({
      world_look: { floor_color: '#0b3d5c', floor_synced: false, worker_color: null, worker_synced: true },
    });
  });
});
