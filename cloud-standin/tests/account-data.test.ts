// The user's data export, and folders registered for indexing through the control interface.
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { startTestStandin, type TestStandin } from './support/standin';

type Row = Record<string, unknown> & { id: string };

describe('account data', () => {
  let t: TestStandin;
  beforeEach(async () => {
    t = await startTestStandin();
    await t.signIn();
  });
  afterEach(() => t.close());

  it("exports the signed-in tenant's profile, conversations with their messages, and knowledge", async () => {
    const entry = await t.api.knowledge.create<Row>({ title: 'Export me', content: 'kept' });
    const data = await t.api.user.exportData<{
      profile: Row;
      conversations: Array<Row & { messages: Row[] }>;
      knowledge: { folders: Row[]; entries: Row[] };
    }>();
    expect(data.profile.email).toBe(t.seed.users[0]?.email);
    expect(data.profile).not.toHaveProperty('password');
    const seeded = t.seed.tenants[0]?.collections?.['/conversations'] ?? [];
    expect(data.conversations.map((c) => c.id)).toEqual(seeded.map((c) => c.id));
    expect(data.conversations.some((c) => c.messages.length > 0)).toBe(true);
    expect(data.knowledge.entries.map((e) => e.id)).toContain(entry.id);
    expect(data.knowledge.folders.length).toBeGreaterThan(0);
  });

  it('lists a folder registered through the control interface, and journals its sync-delta', async () => {
    const made = await t.control('/local-index/folders', { body: { path: '/tmp/notes', label: 'Notes' } });
    expect(made.status).toBe(201);
    const folders = await t.api.localIndex.listFolders<Row[]>();
    expect(folders).toEqual([expect.objectContaining({ id: made.body.id, path: '/tmp/notes', label: 'Notes' })]);
    const delta = { added: [{ relative_path: 'a.md' }], changed: [], deleted_paths: [] };
    await t.api.localIndex.syncDelta(made.body.id, delta);
    const journal = (await t.control('/journal?operation=localIndex.syncDelta')).body.entries;
    expect(journal).toEqual([expect.objectContaining({ body: delta })]);
  });

  it.each([
    ['a relative path', { path: 'notes', label: 'Notes' }],
    ['no label', { path: '/tmp/notes' }],
  ])('refuses to register a folder with %s', async (_label, body) => {
    expect((await t.control('/local-index/folders', { body })).status).toBe(400);
  });
});
