import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { startTestStandin, type TestStandin } from './support/standin';

const juno = '3f6c1a52-8d2e-4b7a-9c11-5e0d4f7a2b01';
const weatherDesk = 'a7b8c9d0-e1f2-4a3b-8c4d-5e6f7a8b9c01';

interface Pack {
  id: string;
  is_preset?: boolean;
  assignments: { agent_id: string; enabled: boolean }[];
}

describe('what the companion dialog reads and changes', () => {
  let t: TestStandin;
  beforeEach(async () => {
    t = await startTestStandin();
    await t.signIn();
  });
  afterEach(() => t.close());

  it.each([
    ['every voice', {}, ['Ava', 'Maya', 'Iris', 'Leo', 'Theo']],
    ['the female voices', { gender: 'female' }, ['Ava', 'Maya', 'Iris']],
    ['one male voice at most', { gender: 'male', limit: 1 }, ['Leo']],
  ])('lists %s', async (_label, filter, names) => {
    const { voices } = await t.api.voices.list<{ voices: { name: string; desc: string }[] }>(filter);
    expect(voices.map((v) => v.name)).toEqual(names);
    expect(voices.every((v) => v.desc.length > 0)).toBe(true);
  });

  it('answers a preview with an MP3 for a known voice only, journalled', async () => {
    const answer = await t.direct.voicePreview.play<{ audio_base64: string }>({
      voice_id: 'voice-ava',
      agent_name: 'Juno Two',
    });
    expect(Buffer.from(answer.audio_base64, 'base64').subarray(0, 2)).toEqual(Buffer.from([0xff, 0xfb]));
    await expect(t.direct.voicePreview.play({ voice_id: 'nope', agent_name: 'x' })).rejects.toMatchObject({
      status: 404,
    });
    const { body } = await t.control('/journal?operation=voicePreview.play');
    expect(body.entries[0].query).toMatchObject({ voice_id: 'voice-ava', agent_name: 'Juno Two' });
  });

  it('holds previews back as long as the control interface says', async () => {
    const slept: number[] = [];
    const held = await startTestStandin({ sleep: async (ms) => void slept.push(ms) });
    try {
      await held.signIn();
      await held.direct.voicePreview.play({ voice_id: 'voice-leo', agent_name: 'Pax' });
      await held.control('/voices/preview-delay', { method: 'PUT', body: { delay_ms: 1500 } });
      await held.direct.voicePreview.play({ voice_id: 'voice-leo', agent_name: 'Pax' });
      expect(slept).toEqual([1500]);
    } finally {
      await held.close();
    }
  });

  it('keeps one assignment per member, and removes it again', async () => {
    let pack = await t.api.skillPacks.assign<Pack>(weatherDesk, juno);
    pack = await t.api.skillPacks.assign<Pack>(weatherDesk, juno);
    expect(pack.assignments).toEqual([{ agent_id: juno, enabled: true }]);
    pack = await t.api.skillPacks.unassign<Pack>(weatherDesk, juno);
    expect(pack.assignments).toEqual([]);
    await expect(t.api.skillPacks.assign(weatherDesk, 'nobody')).rejects.toMatchObject({ status: 404 });
  });

  it('makes a pack without taking the preset mark or assignments from the caller', async () => {
    const pack = await t.api.skillPacks.create<Pack>({
      name: 'Research notes',
      instructions: 'x',
      is_preset: true,
      assignments: [{ agent_id: juno, enabled: true }],
    });
    expect(pack.is_preset).toBeUndefined();
    expect(pack.assignments).toEqual([]);
  });

  it("holds Juno's memories, one of them forgettable", async () => {
    const memories = await t.api.memory.list<{ id: string; helper_id: string; user_can_forget: boolean }[]>();
    const junos = memories.filter((m) => m.helper_id === juno);
    expect(junos.map((m) => m.user_can_forget)).toEqual([true, false]);
    await t.api.memory.forget(junos[0]!.id);
    expect((await t.api.memory.list<{ id: string }[]>()).map((m) => m.id)).not.toContain(junos[0]!.id);
  });
});
