// The organization's data sources and imported records, for the business tenant only.
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { SYNC_MS } from '../src/handlers/org-data';
import { startTestStandin, type TestStandin } from './support/standin';

describe('organization data', () => {
  let t: TestStandin;
  let now = Date.parse('2026-03-10T12:00:00Z');
  beforeEach(async () => {
    now = Date.parse('2026-03-10T12:00:00Z');
    t = await startTestStandin({ now: () => now });
  });
  afterEach(async () => {
    await t.close();
  });

  type Listed = { sources: { id: string; label: string; sync_status: string; last_synced_at: string | null }[] };

  it('lists two sources, syncs one for four seconds, and finds records by type and name', async () => {
    await t.signIn('grace@acme.test');
    const listed = (await t.direct.orgData.sources()) as Listed;
    expect(listed.sources.map((s) => [s.label, s.sync_status])).toEqual([
      ['Main Portfolio', 'idle'],
      ['Books', 'idle'],
    ]);
    await t.direct.orgData.sync('src-main');
    now += SYNC_MS - 1;
    expect(((await t.direct.orgData.sources()) as Listed).sources.map((s) => s.sync_status)).toEqual([
      'syncing',
      'idle',
    ]);
    now += 1;
    const after = ((await t.direct.orgData.sources()) as Listed).sources[0];
    expect(after).toMatchObject({ sync_status: 'idle', last_synced_at: new Date(now).toISOString() });

    expect(await t.direct.orgData.recordTypes()).toEqual({
      types: [
        { type: 'property', count: 2 },
        { type: 'tenant', count: 1 },
        { type: 'lease', count: 1 },
      ],
    });
    const found = (await t.direct.orgData.records({ recordType: 'property', search: 'elm' })) as {
      records: { display_name: string }[];
    };
    expect(found.records.map((r) => r.display_name)).toEqual(['Elm Court']);
    const journal = await t.control('/journal?operation=orgData.records');
    expect(journal.body.entries[0].query).toEqual({ limit: '100', record_type: 'property', search: 'elm' });
  });

  it('refuses the key "wrong" and adds a source with any other', async () => {
    await t.signIn('grace@acme.test');
    const body = { source_type: 'appfolio', label: 'North', credentials: { api_key: 'wrong', password: '' } };
    await expect(t.direct.orgData.addSource(body)).rejects.toMatchObject({
      status: 400,
      detail: 'The API key was not accepted.',
    });
    const added = await t.direct.orgData.addSource({ ...body, credentials: { api_key: 'key-9876' } });
    expect(added).toMatchObject({ label: 'North', credentials_masked: { api_key: '••••9876' } });
    expect(((await t.direct.orgData.sources()) as Listed).sources).toHaveLength(3);
  });

  it('has nothing for the personal tenant', async () => {
    await t.signIn();
    expect(await t.direct.orgData.sources()).toEqual({ sources: [] });
    expect(await t.direct.orgData.recordTypes()).toEqual({ types: [] });
  });
});
