import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { startTestStandin, type TestStandin } from './support/standin';

const homeFolder = 'd0e1f2a3-b4c5-4d6e-8f7a-9b0c1d2e3f01';
type Row = Record<string, unknown> & { id: string };

describe('uploaded files', () => {
  let t: TestStandin;

  beforeEach(async () => {
    t = await startTestStandin();
    await t.signIn();
  });
  afterEach(async () => {
    await t.close();
  });

  const upload = (name: string, type: string, text = 'hello') =>
    t.api.files.upload<Row>(new File([text], name, { type }));

  it('lists uploads by source, newest first, no more than the limit', async () => {
    const first = await upload('a.txt', 'text/plain');
    const second = await upload('b.png', 'image/png');
    expect(first).toMatchObject({ source: 'uploaded', sort_order: 0, knowledge_folder_id: null });
    expect(second.sort_order).toBe(1);
    const names = async (query: Record<string, string | number>) =>
      (await t.api.files.list<Row[]>(query)).map((file) => file.name);
    expect(await names({ source: 'uploaded', limit: 200 })).toEqual(['b.png', 'a.txt']);
    expect(await names({ source: 'uploaded', limit: 1 })).toEqual(['b.png']);
    expect(await names({ source: 'canvas' })).toEqual([]);
  });

  it('files an upload into a folder and out again, and keeps a new name and place', async () => {
    const file = await upload('a.txt', 'text/plain');
    expect(await t.api.files.moveToFolder<Row>(file.id, homeFolder)).toMatchObject({ knowledge_folder_id: homeFolder });
    await expect(t.api.files.moveToFolder(file.id, 'nope')).rejects.toMatchObject({ status: 404 });
    expect(await t.api.files.moveToFolder<Row>(file.id, null)).toMatchObject({ knowledge_folder_id: null });
    await t.api.files.update(file.id, { name: 'b.txt', sort_order: 7, source: 'canvas' });
    expect(await t.api.files.get<Row>(file.id)).toMatchObject({ name: 'b.txt', sort_order: 7, source: 'uploaded' });
    await expect(t.api.files.update(file.id, { sort_order: 'first' })).rejects.toMatchObject({ status: 400 });
  });

  it('leaves a file unfiled when its move is refused, and files it on the next move', async () => {
    const file = await upload('a.txt', 'text/plain');
    await t.control('/fail-next', { body: { operation: 'files.moveToFolder' } });
    await expect(t.api.files.moveToFolder(file.id, homeFolder)).rejects.toMatchObject({ status: 500 });
    expect(await t.api.files.get<Row>(file.id)).toMatchObject({ knowledge_folder_id: null });
    expect(await t.api.files.moveToFolder<Row>(file.id, homeFolder)).toMatchObject({ knowledge_folder_id: homeFolder });
  });

  it.each([
    ['a text upload carries its text and name', 'notes.md', 'text/markdown', { content: '# Tone', name: 'notes.md' }],
    ['JSON counts as text', 'a.json', 'application/json', { content: '# Tone', name: 'a.json' }],
    ['an image has only its address', 'p.png', 'image/png', {}],
  ])('answers the content address of a stored file: %s', async (_label, name, type, extra) => {
    const file = await upload(name, type, '# Tone');
    const answer = (await t
      .raw(`/api/files/${file.id}/content`, {
        headers: { Authorization: `Bearer ${t.session.jwt}` },
      })
      .then((r) => r.json())) as Row;
    expect(answer.download_url).toBe(`data:${type};base64,${Buffer.from('# Tone').toString('base64')}`);
    expect(typeof answer.expires_at).toBe('string');
    expect(Object.fromEntries(Object.entries(answer).filter(([key]) => key === 'content' || key === 'name'))).toEqual(
      extra,
    );
  });
});

describe('connected worlds', () => {
  let t: TestStandin;

  beforeEach(async () => {
    t = await startTestStandin();
    await t.signIn();
  });
  afterEach(async () => {
    await t.close();
  });

  it('has one synced world sharing the Home folder, and what it shares back', async () => {
    const [world] = await t.api.portals.list<Row[]>();
    expect(world).toMatchObject({
      status: 'synced',
      is_host: true,
      partner_user_name: 'Harbour Partner',
      host_scope: { knowledge: { shared_folders: [{ folder_id: homeFolder, permission: 'edit' }] } },
    });
    const shared = await t.api.portals.getSharedKnowledge<Row>(world?.id ?? '');
    expect(shared).toMatchObject({
      folders: [{ name: 'Harbour recipes', entries: [{ title: 'Harbour chowder' }] }],
      entries: [{ title: 'Shared shopping list', permission: 'edit' }],
    });
  });
});
