import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { openEventStream, type SseStream } from './support/sse';
import { startTestStandin, type TestStandin } from './support/standin';

const weatherDesk = 'a7b8c9d0-e1f2-4a3b-8c4d-5e6f7a8b9c01';
type Row = Record<string, unknown> & { id: string };

describe('skill packs as the skills view reads them', () => {
  let t: TestStandin;
  let stream: SseStream;

  beforeEach(async () => {
    t = await startTestStandin();
    await t.signIn();
    stream = await openEventStream(t.api.conversations.tenantStreamUrl());
  });
  afterEach(async () => {
    stream.close();
    await t.close();
  });

  it('seeds the preset guide and a custom integration without endpoint documentation', async () => {
    const packs = await t.api.skillPacks.list<Row[]>();
    expect(packs.map((p) => [p.slug, p.is_preset ?? false, p.document_count])).toEqual([
      ['weather-desk', false, 2],
      ['skill-builder-guide', true, 0],
    ]);
    expect(packs[0]).toMatchObject({ assignments: [], integrations: [] });
    const [custom] = await t.api.customIntegrations.list<Row[]>();
    expect(custom).toMatchObject({
      service_name: 'Weather API',
      base_url: 'https://weather.example',
      docs_url: 'https://weather.example/docs',
      endpoint_documentation: null,
    });
  });

  it('keeps the links it is given, announces them and refuses a link to nothing', async () => {
    const links = [
      { integration_type: 'custom', custom_integration_id: 'c1', composio_toolkit: null },
      { integration_type: 'composio', composio_toolkit: 'gmail', custom_integration_id: null },
    ];
    expect(await t.api.skillPacks.updateIntegrations(weatherDesk, links)).toEqual(links);
    expect(await t.api.skillPacks.listIntegrations(weatherDesk)).toEqual(links);
    expect((await t.api.skillPacks.get<Row>(weatherDesk)).integrations).toEqual(links);
    const next = await stream.next(2_000);
    expect([next?.event, JSON.parse(next?.data ?? '{}')]).toEqual([
      'skill_packs_changed',
      { action: 'updated', skill_pack_id: weatherDesk, slug: 'weather-desk' },
    ]);
    await expect(
      t.api.skillPacks.updateIntegrations(weatherDesk, [{ integration_type: 'custom' }]),
    ).rejects.toMatchObject({
      status: 400,
    });
    await expect(t.api.skillPacks.updateIntegrations(weatherDesk, { links })).rejects.toMatchObject({ status: 400 });
    expect(await t.api.skillPacks.listIntegrations(weatherDesk)).toEqual(links);
  });

  it('counts the words of a document as it is written and changed', async () => {
    const made = await t.api.skillPacks.createDocument<Row>(weatherDesk, {
      title: 'Tone',
      content: 'Be  brief\nand kind.',
    });
    expect(made.word_count).toBe(4);
    const changed = await t.api.skillPacks.updateDocument<Row>(weatherDesk, made.id, { content: 'Brief.' });
    expect(changed.word_count).toBe(1);
  });
});
