// Cloud to disk inside the desktop shell: the stream's knowledge and
// skill-pack events become host commands.
import { afterAll, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { installFakeBridge, type FakeBridge } from '../../test/fake-bridge';
import {
  answerKnowledgeCommands,
  callsOf,
  playKnowledgeCloud,
  requestsOf,
  type CloudState,
} from '../../test/knowledge-mirror';

type Mirror = typeof import('./index');
type SessionEnd = typeof import('../session-end');

let host: FakeBridge;
let mirror: Mirror;
let sessionEnd: SessionEnd;

beforeAll(async () => {
  host = installFakeBridge();
  vi.resetModules();
  mirror = await import('./index');
  sessionEnd = await import('../session-end');
});
afterAll(() => host.remove());
beforeEach(() => {
  host.calls.length = 0;
  answerKnowledgeCommands(host);
});

const projects = { id: 'f-projects', name: 'Projects', parent_folder_id: null };
const plans = { id: 'f-plans', name: 'Plans', parent_folder_id: 'f-projects' };
const topPlans = { id: 'f-top-plans', name: 'Plans', parent_folder_id: null };

const knowledge = (payload: Record<string, unknown>) => mirror.knowledgeMirrorEvent('knowledge_changed', payload);

/** Makes the mirror keep `folders` as the list it fetched last. */
async function keep(cloud: CloudState, folders: NonNullable<CloudState['folders']>) {
  cloud.folders = [...folders];
  await knowledge({ action: 'folder_created', folder_name: 'nothing by this name' });
  host.calls.length = 0;
}

describe('entry changes', () => {
  it('writes an entry created in "Plans" under "Projects" once, with its front matter', async () => {
    playKnowledgeCloud({
      folders: [projects, plans],
      entries: [
        {
          id: 'e-roadmap',
          title: 'Roadmap',
          content: 'Ship it.',
          folder_id: 'f-plans',
          tags: ['work'],
          pinned: true,
          created_by_agent_name: 'Juno',
          wikilinks: ['Coffee order'],
        },
      ],
    });
    await knowledge({ action: 'created', entry_id: 'e-roadmap' });
    const writes = callsOf(host, 'write_ke_to_disk');
    expect(writes).toHaveLength(1);
    expect(writes[0]).toMatchObject({ title: 'Roadmap', content: 'Ship it.', folderPath: 'Projects/Plans' });
    expect(JSON.parse(String(writes[0]?.frontmatterJson))).toEqual({
      id: 'e-roadmap',
      tags: ['work'],
      pinned: true,
      created_by: 'Juno',
      wikilinks: ['Coffee order'],
    });
  });

  it('writes an updated entry without a creator as made by the user, at the top without a folder', async () => {
    playKnowledgeCloud({ entries: [{ id: 'e1', title: 'Loose', content: null, folder_id: null }] });
    await knowledge({ action: 'updated', entry_id: 'e1' });
    const [write] = callsOf(host, 'write_ke_to_disk');
    expect(write).toMatchObject({ title: 'Loose', content: '', folderPath: '' });
    expect(JSON.parse(String(write?.frontmatterJson))).toMatchObject({ created_by: 'User', tags: [], pinned: false });
  });

  const nothingWritten: Array<[string, Partial<CloudState>, Record<string, unknown>]> = [
    ['the entry cannot be fetched', { entries: [] }, { action: 'updated', entry_id: 'e-gone' }],
    [
      'the folder list fails (the entry would land in the wrong folder)',
      { folders: null, entries: [{ id: 'e1', title: 'T', folder_id: 'f-plans' }] },
      { action: 'created', entry_id: 'e1' },
    ],
    ['no entry id', { entries: [{ id: 'e1', title: 'T' }] }, { action: 'created' }],
    ['an unknown action', { entries: [{ id: 'e1', title: 'T' }] }, { action: 'archived', entry_id: 'e1' }],
  ];
  it.each(nothingWritten)('writes nothing when %s', async (_name, state, payload) => {
    playKnowledgeCloud(state);
    await expect(knowledge(payload)).resolves.toBeUndefined();
    expect(callsOf(host, 'write_ke_to_disk')).toEqual([]);
  });

  it('removes a deleted entry by its id', async () => {
    await knowledge({ action: 'deleted', entry_id: 'e9' });
    expect(callsOf(host, 'delete_ke_by_id')).toEqual([{ keId: 'e9' }]);
  });

  it('rewrites moved entries in order with one folder list, skipping one it cannot fetch', async () => {
    const cloud = playKnowledgeCloud({
      folders: [projects],
      entries: [
        { id: 'a', title: 'A', folder_id: 'f-projects' },
        { id: 'c', title: 'C', folder_id: null },
      ],
    });
    await knowledge({ action: 'entries_moved', entry_ids: ['a', 'b', 'c'] });
    expect(callsOf(host, 'write_ke_to_disk').map((w) => [w.title, w.folderPath])).toEqual([
      ['A', 'Projects'],
      ['C', ''],
    ]);
    expect(requestsOf(cloud, 'GET', '/knowledge/folders')).toHaveLength(1);

    host.calls.length = 0;
    await knowledge({ action: 'entry_moved', entry_id: 'c' });
    expect(callsOf(host, 'write_ke_to_disk').map((w) => w.title)).toEqual(['C']);
  });
});

describe('folder changes act on the folder chain', () => {
  it('makes the chain of every folder with the created name', async () => {
    playKnowledgeCloud({ folders: [projects, plans, topPlans] });
    await knowledge({ action: 'folder_created', folder_name: 'Plans' });
    expect(callsOf(host, 'ensure_ke_folder')).toEqual([{ folderPath: 'Projects/Plans' }, { folderPath: 'Plans' }]);
  });

  it('renames the nested "Plans" to "Roadmap" and leaves the top-level "Plans" alone', async () => {
    const cloud = playKnowledgeCloud();
    await keep(cloud, [projects, plans, topPlans]);
    cloud.folders = [projects, { ...plans, name: 'Roadmap' }, topPlans];
    await knowledge({ action: 'folder_renamed', old_name: 'Plans', folder_name: 'Roadmap' });
    expect(callsOf(host, 'rename_ke_folder')).toEqual([{ oldPath: 'Projects/Plans', newPath: 'Projects/Roadmap' }]);
  });

  it('renames the only folder of the new name when the kept list never had it', async () => {
    const cloud = playKnowledgeCloud();
    await keep(cloud, [projects]);
    cloud.folders = [projects, { ...plans, name: 'Roadmap' }];
    await knowledge({ action: 'folder_renamed', old_name: 'Plans', folder_name: 'Roadmap' });
    expect(callsOf(host, 'rename_ke_folder')).toEqual([{ oldPath: 'Projects/Plans', newPath: 'Projects/Roadmap' }]);
  });

  it('takes the old name under the parents of now when the kept list already had the new name', async () => {
    const cloud = playKnowledgeCloud();
    await keep(cloud, [projects, { ...plans, name: 'Roadmap' }]);
    await knowledge({ action: 'folder_renamed', old_name: 'Plans', folder_name: 'Roadmap' });
    expect(callsOf(host, 'rename_ke_folder')).toEqual([{ oldPath: 'Projects/Plans', newPath: 'Projects/Roadmap' }]);
  });

  it('deletes the nested folder that is gone, by its chain', async () => {
    const cloud = playKnowledgeCloud();
    await keep(cloud, [projects, plans, topPlans]);
    cloud.folders = [projects, topPlans];
    await knowledge({ action: 'folder_deleted', folder_name: 'Plans' });
    expect(callsOf(host, 'delete_ke_folder')).toEqual([{ folderPath: 'Projects/Plans' }]);
  });

  const ambiguous: Array<[string, NonNullable<CloudState['folders']>, NonNullable<CloudState['folders']>, object]> = [
    [
      'a deletion that could be either of two folders',
      [projects, plans, topPlans],
      [projects],
      { action: 'folder_deleted', folder_name: 'Plans' },
    ],
    [
      'a deletion of a folder still listed',
      [projects, plans],
      [projects, plans],
      { action: 'folder_deleted', folder_name: 'Plans' },
    ],
    [
      'a rename to a name two unknown folders have',
      [projects],
      [projects, { ...plans, name: 'Roadmap' }, { ...topPlans, name: 'Roadmap' }],
      { action: 'folder_renamed', old_name: 'Plans', folder_name: 'Roadmap' },
    ],
  ];
  it.each(ambiguous)('acts on no folder for %s', async (_name, before, after, payload) => {
    const cloud = playKnowledgeCloud();
    await keep(cloud, before);
    cloud.folders = [...after];
    await knowledge(payload as Record<string, unknown>);
    const folderCommands = host.calls.filter((c) => c.cmd.endsWith('_ke_folder'));
    expect(folderCommands).toEqual([]);
  });

  it("forgets the folders at the end of the session, so another account's deletion acts on none", async () => {
    const cloud = playKnowledgeCloud();
    await keep(cloud, [projects, plans]);
    sessionEnd.runSessionEnd();
    cloud.folders = [projects];
    await knowledge({ action: 'folder_deleted', folder_name: 'Plans' });
    expect(callsOf(host, 'delete_ke_folder')).toEqual([]);
  });
});

describe('skill-pack changes', () => {
  it('removes a deleted pack by its slug and fetches nothing', async () => {
    const cloud = playKnowledgeCloud();
    await mirror.knowledgeMirrorEvent('skill_packs_changed', { action: 'deleted', slug: 'crm', pack_id: 'p1' });
    expect(callsOf(host, 'delete_skill_from_disk')).toEqual([{ slug: 'crm' }]);
    expect(cloud.requests).toEqual([]);
  });

  it('rewrites a changed pack from its id, else from pack_id', async () => {
    playKnowledgeCloud({ packs: [{ id: 'p1', slug: 'crm', name: 'CRM', tools: [{ name: 'lookup' }] }] });
    await mirror.knowledgeMirrorEvent('skill_packs_changed', { action: 'updated', skill_pack_id: 'p1' });
    await mirror.knowledgeMirrorEvent('skill_packs_changed', { action: 'created', pack_id: 'p1' });
    await mirror.knowledgeMirrorEvent('skill_packs_changed', { action: 'updated' });
    const written = callsOf(host, 'sync_skill_to_disk').map((c) => JSON.parse(String(c.skillJson)) as object);
    expect(written).toHaveLength(2);
    expect(written[0]).toMatchObject({ slug: 'crm', tools: [{ name: 'lookup', http_method: 'GET' }] });
  });

  it('leaves the disk alone for skills_changed', async () => {
    const cloud = playKnowledgeCloud();
    await mirror.knowledgeMirrorEvent('skills_changed', { agent_id: 'h1' });
    expect([host.calls, cloud.requests]).toEqual([[], []]);
  });
});
