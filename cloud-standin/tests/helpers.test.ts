import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { openEventStream, type SseStream } from './support/sse';
import { startTestStandin, type TestStandin } from './support/standin';

const juno = '3f6c1a52-8d2e-4b7a-9c11-5e0d4f7a2b01';
const pax = '9b2e7d14-6a3f-4e88-b5c2-1d9f0e3a7c02';
const scout = 'c4a8e2f6-0b1d-4f3a-8e7c-6a5b9d2e1f03';

type Member = Record<string, unknown> & { id: string; name: string };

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

  async function names(archived = false): Promise<string[]> {
    const list = await t.api.helpers.list<Member[]>(archived);
    return list.map((m) => m.name).sort();
  }

  async function nextEvent(): Promise<[string, Record<string, unknown>]> {
    const next = await stream!.next();
    return [next?.event ?? '', JSON.parse(next?.data ?? 'null') as Record<string, unknown>];
  }

  it('adds a companion and a bot under it, announcing each', async () => {
    stream = await openEventStream(t.api.conversations.tenantStreamUrl());
    const made = await t.api.helpers.add<Member>({
      name: 'Companion 14',
      role: 'custom',
      agent_type: 'companion',
      color: '#e23670',
      voice_id: 'Olivia',
    });
    expect(made).toMatchObject({
      name: 'Companion 14',
      agent_type: 'companion',
      color: '#e23670',
      voice_id: 'Olivia',
      is_custom: true,
    });
    expect(await nextEvent()).toEqual([
      'companion_created',
      expect.objectContaining({ id: made.id, companion_id: made.id, name: 'Companion 14', agent_type: 'companion' }),
    ]);
    const bot = await t.api.helpers.add<Member>({
      name: 'Bot 15',
      role: 'custom',
      agent_type: 'bot',
      parent_companion_id: made.id,
      color: '#e23670',
    });
    expect(bot).toMatchObject({ parent_companion_id: made.id, agent_type: 'bot' });
    expect(await nextEvent()).toEqual([
      'companion_created',
      expect.objectContaining({ id: bot.id, agent_type: 'bot' }),
    ]);
    expect(await names()).toEqual(['Bot 15', 'Companion 14', 'Juno', 'Olvy', 'Pax', 'Scout']);
  });

  it.each<[string, Record<string, unknown>, number]>([
    ['no name', { agent_type: 'companion' }, 400],
    ['an unknown kind', { name: 'X', agent_type: 'orchestrator' }, 400],
    ['a colour that is no colour', { name: 'X', color: 'red' }, 400],
    ['a bot without a companion', { name: 'X', agent_type: 'bot' }, 400],
    ['a bot under a bot', { name: 'X', agent_type: 'bot', parent_companion_id: scout }, 404],
  ])('refuses to add a member with %s', async (_case, body, status) => {
    await expect(t.api.helpers.add(body)).rejects.toMatchObject({ status });
    expect(await names()).toEqual(['Juno', 'Olvy', 'Pax', 'Scout']);
  });

  it('archives a companion with its bots, lists them apart, and restores both', async () => {
    stream = await openEventStream(t.api.conversations.tenantStreamUrl());
    await t.api.helpers.remove(juno);
    expect(await nextEvent()).toEqual(['companion_deleted', expect.objectContaining({ id: juno, name: 'Juno' })]);
    expect(await names()).toEqual(['Olvy', 'Pax']);
    expect(await names(true)).toEqual(['Juno', 'Scout']);
    // Archiving twice changes nothing and announces nothing more.
    await t.api.helpers.remove(juno);

    await t.api.helpers.restore(juno);
    expect(await nextEvent()).toEqual(['companion_created', expect.objectContaining({ id: juno, restored: true })]);
    expect(await names()).toEqual(['Juno', 'Olvy', 'Pax', 'Scout']);
    expect(await names(true)).toEqual([]);
    expect(await t.api.helpers.get(scout)).not.toHaveProperty('archived_at');
  });

  it('archives a bot alone and deletes an archived member for good', async () => {
    await t.api.helpers.remove(scout);
    expect(await names()).toEqual(['Juno', 'Olvy', 'Pax']);
    await t.api.helpers.remove(pax);
    expect(await names(true)).toEqual(['Pax', 'Scout']);
    await t.api.helpers.permanentDelete(pax);
    expect(await names(true)).toEqual(['Scout']);
    await expect(t.api.helpers.get(pax)).rejects.toMatchObject({ status: 404 });
  });

  it.each<[string, () => Promise<unknown>, number]>([
    ['archiving the lead', () => t.api.helpers.remove('olvy'), 409],
    ['deleting the lead', () => t.api.helpers.permanentDelete('olvy'), 409],
    ['archiving nobody', () => t.api.helpers.remove('nobody'), 404],
    ['restoring nobody', () => t.api.helpers.restore('nobody'), 404],
  ])('refuses %s', async (_case, call, status) => {
    await expect(call()).rejects.toMatchObject({ status });
    expect(await names()).toEqual(['Juno', 'Olvy', 'Pax', 'Scout']);
  });

  it('moves a bot under another companion', async () => {
    expect(await t.api.helpers.reassignBot(scout, pax)).toMatchObject({ id: scout, parent_companion_id: pax });
    expect(await t.api.helpers.get(scout)).toMatchObject({ parent_companion_id: pax });
  });

  it.each<[string, string, string | undefined, number]>([
    ['a companion', juno, pax, 400],
    ['under a bot', scout, scout, 404],
    ['under nobody', scout, 'nobody', 404],
    ['without a companion', scout, undefined, 400],
  ])('refuses to move %s', async (_case, id, parent, status) => {
    await expect(t.api.helpers.reassignBot(id, parent as string)).rejects.toMatchObject({ status });
    expect(await t.api.helpers.get(scout)).toMatchObject({ parent_companion_id: juno });
  });
});

describe('fresh start', () => {
  let t: TestStandin;

  beforeEach(async () => {
    t = await startTestStandin();
    await t.signIn();
  });
  afterEach(async () => {
    await t.close();
  });

  const journal = async () =>
    (await t.control('/journal?operation=freshStart.start')).body.entries as Array<Record<string, unknown>>;

  it('answers for a member and journals the call, also after a delay was set', async () => {
    expect(await t.direct.freshStart.start(juno)).toEqual({ helper_id: juno, fresh_start: true });
    expect((await t.control('/fresh-start', { method: 'PUT', body: { delay_ms: 20 } })).body).toEqual({ delay_ms: 20 });
    expect(await t.direct.freshStart.start(pax)).toEqual({ helper_id: pax, fresh_start: true });
    expect(await journal()).toMatchObject([
      { method: 'POST', path: `/helpers/${juno}/fresh-start`, status: 200 },
      { method: 'POST', path: `/helpers/${pax}/fresh-start`, status: 200 },
    ]);
  });

  it('refuses a member that does not exist', async () => {
    await expect(t.direct.freshStart.start('nobody')).rejects.toMatchObject({ status: 404 });
  });

  it.each([[{}], [{ delay_ms: -1 }], [{ delay_ms: 1.5 }], [{ delay_ms: '100' }], [{ delay_ms: 600_000 }]])(
    'the control interface refuses the delay %j',
    async (body) => {
      expect((await t.control('/fresh-start', { method: 'PUT', body })).status).toBe(400);
    },
  );
});
