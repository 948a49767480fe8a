import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { openEventStream, type SseStream } from './support/sse';
import { startTestStandin, type TestStandin } from './support/standin';

const homeFolder = 'd0e1f2a3-b4c5-4d6e-8f7a-9b0c1d2e3f01';
const coffeeOrder = 'e1f2a3b4-c5d6-4e7f-8a9b-0c1d2e3f4a01';
const weatherDesk = 'a7b8c9d0-e1f2-4a3b-8c4d-5e6f7a8b9c01';

type Row = Record<string, unknown> & { id: string };

describe('knowledge and skill packs', () => {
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

  /** The next `count` events on the tenant stream, as [type, data]. */
  async function announced(count: number) {
    const seen: Array<[string, Record<string, unknown>]> = [];
    while (seen.length < count) {
      const next = await stream.next(2_000);
      if (!next) break;
      seen.push([next.event, JSON.parse(next.data) as Record<string, unknown>]);
    }
    return seen;
  }

  /** Nothing more was announced. */
  const quiet = () => expect(stream.next(200)).rejects.toThrow();

  it('announces every change of an entry, the page’s own update included', async () => {
    const made = await t.api.knowledge.create<Row>({
      title: 'Plan',
      content: 'See [[Coffee order]] and [[Morning routine|the routine]].',
      tags: ['work'],
      folder_id: homeFolder,
    });
    expect(made).toMatchObject({
      pinned: false,
      wikilinks: ['Coffee order', 'Morning routine'],
      folder_id: homeFolder,
    });
    await t.api.knowledge.update(made.id, { content: 'Edited on disk.', title: 'Plan' });
    await t.api.knowledge.update(made.id, { folder_id: null });
    await t.api.knowledge.delete(made.id);
    expect(await announced(4)).toEqual([
      ['knowledge_changed', { action: 'created', entry_id: made.id }],
      ['knowledge_changed', { action: 'updated', entry_id: made.id }],
      ['knowledge_changed', { action: 'entry_moved', entry_id: made.id }],
      ['knowledge_changed', { action: 'deleted', entry_id: made.id }],
    ]);
    await expect(t.api.knowledge.get(made.id)).rejects.toMatchObject({ status: 404 });
  });

  it('lists the newest entries first when asked, up to the limit', async () => {
    for (const title of ['First', 'Second', 'Third']) await t.api.knowledge.create({ title });
    const newest = await t.api.knowledge.list<Row[]>({ limit: 2, sort: 'newest' });
    expect(newest.map((entry) => entry.title)).toEqual(['Third', 'Second']);
    const stored = await t.api.knowledge.list<Row[]>({});
    expect(stored.slice(-3).map((entry) => entry.title)).toEqual(['First', 'Second', 'Third']);
  });

  it('refuses an entry without a title or in a folder that does not exist, and announces nothing', async () => {
    await expect(t.api.knowledge.create({ content: 'x' })).rejects.toMatchObject({ status: 400 });
    await expect(t.api.knowledge.create({ title: 'x', folder_id: 'nope' })).rejects.toMatchObject({ status: 404 });
    await expect(t.api.knowledge.update(coffeeOrder, { folder_id: 'nope' })).rejects.toMatchObject({ status: 404 });
    await quiet();
  });

  it('nests folders and announces their creation and renaming by name', async () => {
    const projects = await t.api.knowledge.createFolder<Row>({ name: 'Projects', parent_folder_id: null });
    const plans = await t.api.knowledge.createFolder<Row>({ name: 'Plans', parent_folder_id: projects.id });
    expect(plans.parent_folder_id).toBe(projects.id);
    await t.api.knowledge.updateFolder(plans.id, { name: 'Roadmap' });
    await expect(t.api.knowledge.updateFolder(projects.id, { parent_folder_id: plans.id })).rejects.toMatchObject({
      status: 409,
      detail: "A folder can't go inside itself.",
    });
    expect(await announced(3)).toEqual([
      ['knowledge_changed', { action: 'folder_created', folder_name: 'Projects' }],
      ['knowledge_changed', { action: 'folder_created', folder_name: 'Plans' }],
      ['knowledge_changed', { action: 'folder_renamed', folder_name: 'Roadmap', old_name: 'Plans' }],
    ]);
    await quiet();
  });

  it('moves a deleted folder’s entries to Unfiled and its folders up, deleting no entry', async () => {
    const inner = await t.api.knowledge.createFolder<Row>({ name: 'Weekdays', parent_folder_id: homeFolder });
    const innerEntry = await t.api.knowledge.create<Row>({ title: 'Monday', folder_id: inner.id });
    await announced(2);
    await t.api.knowledge.deleteFolder(homeFolder);
    expect(await announced(2)).toEqual([
      ['knowledge_changed', { action: 'folder_deleted', folder_name: 'Home' }],
      ['knowledge_changed', { action: 'entries_moved', entry_ids: [coffeeOrder, innerEntry.id] }],
    ]);
    const entries = await t.api.knowledge.list<Row[]>({ limit: 1000 });
    expect(entries.map((e) => [e.title, e.folder_id])).toEqual([
      ['Coffee order', null],
      ['Morning routine', null],
      ['Launch brief', null],
      ['Monday', inner.id],
    ]);
    const folders = await t.api.knowledge.listFolders<Row[]>();
    expect(folders.map((f) => [f.name, f.parent_folder_id])).toEqual([['Weekdays', null]]);
  });

  it('announces entries moved into a folder', async () => {
    await t.api.knowledge.moveToFolder(homeFolder, ['e1f2a3b4-c5d6-4e7f-8a9b-0c1d2e3f4a02']);
    expect(await announced(1)).toEqual([
      ['knowledge_changed', { action: 'entries_moved', entry_ids: ['e1f2a3b4-c5d6-4e7f-8a9b-0c1d2e3f4a02'] }],
    ]);
  });

  it('keeps the order it is sent as each record’s sort order, refusing a list with an unknown id', async () => {
    const plans = await t.api.knowledge.createFolder<Row>({ name: 'Plans' });
    await t.api.knowledge.reorderFolders([plans.id, homeFolder]);
    await t.api.knowledge.reorder(['e1f2a3b4-c5d6-4e7f-8a9b-0c1d2e3f4a02', coffeeOrder]);
    const folders = await t.api.knowledge.listFolders<Row[]>();
    expect(folders.map((f) => [f.name, f.sort_order])).toEqual([
      ['Home', 1],
      ['Plans', 0],
    ]);
    const entries = await t.api.knowledge.list<Row[]>();
    expect(entries.map((e) => [e.title, e.sort_order])).toEqual([
      ['Coffee order', 1],
      ['Morning routine', 0],
      ['Launch brief', undefined],
    ]);
    await expect(t.api.knowledge.reorder([coffeeOrder, 'nope'])).rejects.toMatchObject({ status: 404 });
    expect((await t.api.knowledge.get<Row>(coffeeOrder)).sort_order).toBe(1);
  });

  it('keeps a pack’s documents and tools in the pack and announces every change with its id and slug', async () => {
    const [seeded] = await t.api.skillPacks.list<Row[]>();
    expect(seeded).toMatchObject({ slug: 'weather-desk', tools: [{ name: 'get_forecast', http_method: 'GET' }] });
    expect((seeded?.documents as Row[]).map((d) => [d.title, d.is_endpoint_doc])).toEqual([
      ['Forecast endpoint', true],
      ['House style', false],
    ]);

    const made = await t.api.skillPacks.create<Row>({ name: 'Mail Room' });
    expect(made).toMatchObject({ slug: 'mail-room', documents: [], tools: [] });
    const tool = await t.api.skillPacks.addTool<Row>(made.id, { name: 'send', http_method: 'POST' });
    await t.api.skillPacks.createDocument(made.id, { title: 'Limits', content: '10 a day.' });
    await t.api.skillPacks.removeTool(made.id, tool.id);
    await t.api.skillPacks.update(weatherDesk, { description: 'Forecasts.' });
    await t.api.skillPacks.remove(made.id);
    const change = (action: string, id: string, slug: string) => [
      'skill_packs_changed',
      { action, skill_pack_id: id, slug },
    ];
    expect(await announced(6)).toEqual([
      change('created', made.id, 'mail-room'),
      change('updated', made.id, 'mail-room'),
      change('updated', made.id, 'mail-room'),
      change('updated', made.id, 'mail-room'),
      change('updated', weatherDesk, 'weather-desk'),
      change('deleted', made.id, 'mail-room'),
    ]);
    await expect(t.api.skillPacks.get(made.id)).rejects.toMatchObject({ status: 404 });
  });

  it('keeps what a pack read back carries in step with its parts', async () => {
    const made = await t.api.skillPacks.create<Row>({ name: 'Notes', slug: 'notes' });
    const document = await t.api.skillPacks.createDocument<Row>(made.id, { title: 'How', content: 'Briefly.' });
    await t.api.skillPacks.updateDocument(made.id, document.id, { content: 'In bullets.' });
    await expect(t.api.skillPacks.get(made.id)).resolves.toMatchObject({
      documents: [{ id: document.id, title: 'How', content: 'In bullets.' }],
    });
    await expect(t.api.skillPacks.listDocuments(made.id)).resolves.toHaveLength(1);
    await expect(t.api.skillPacks.create({ name: 'Again', slug: 'notes' })).rejects.toMatchObject({ status: 409 });
  });
});
