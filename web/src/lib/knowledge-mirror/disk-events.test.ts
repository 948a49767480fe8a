// The connect step and disk to cloud inside the desktop shell: skill packs
// written at each stream opening, and the user's file edits sent to the cloud.
import { afterAll, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { HostError, installFakeBridge, type FakeBridge } from '../../test/fake-bridge';
import { answerKnowledgeCommands, callsOf, playKnowledgeCloud, requestsOf } from '../../test/knowledge-mirror';

type Mirror = typeof import('./index');

let host: FakeBridge;
let mirror: Mirror;

beforeAll(async () => {
  host = installFakeBridge();
  vi.resetModules();
  mirror = await import('./index');
});
afterAll(() => host.remove());
beforeEach(() => {
  host.calls.length = 0;
  answerKnowledgeCommands(host);
});

const KNOWLEDGE = '/home/ada/VeziRA/workspace/knowledge';

const file = (fields: Record<string, unknown>) => ({
  id: null,
  title: 'idea',
  content: 'A thought.',
  folder_path: '',
  tags: [],
  pinned: false,
  created_by: 'User',
  content_hash: 'h',
  ...fields,
});

const changed = (path: string, action: string) =>
  host.emit('ke_file_changed', { path, abs_path: `${KNOWLEDGE}/${path}`, action });

// The first test opens the stream twice; every later test hears file changes through that one subscription.
describe('the connect step', () => {
  it('writes nothing for an empty pack list, and a second opening does not listen twice', async () => {
    const cloud = playKnowledgeCloud({ packs: [] });
    await mirror.connectKnowledgeMirror();
    await mirror.connectKnowledgeMirror();
    expect(requestsOf(cloud, 'GET', '/skill-packs')).toHaveLength(2);
    expect(callsOf(host, 'sync_all_skills_to_disk')).toEqual([]);

    host.handle('read_ke_from_disk', () => file({ id: 'e1', title: 'Coffee order', content: 'Oat.' }));
    host.calls.length = 0;
    changed('Coffee order.md', 'modified');
    // Every listener reads the file as soon as it hears the change.
    expect(callsOf(host, 'read_ke_from_disk')).toHaveLength(1);
    await vi.waitFor(() => expect(requestsOf(cloud, 'PATCH')).toHaveLength(1));
  });

  it('writes every pack with one sync at each opening', async () => {
    const cloud = playKnowledgeCloud({
      packs: [
        { id: 'p1', slug: 'crm', name: 'CRM', documents: [{ title: 'API', content: 'GET /x' }] },
        { id: 'p2', slug: 'mail', name: 'Mail', description: 'Sends mail.' },
      ],
    });
    await mirror.connectKnowledgeMirror();
    const [sync] = callsOf(host, 'sync_all_skills_to_disk');
    const skills = JSON.parse(String(sync?.skillsJson)) as Array<Record<string, unknown>>;
    expect(skills.map((s) => [s.slug, s.description])).toEqual([
      ['crm', ''],
      ['mail', 'Sends mail.'],
    ]);
    expect(skills[0]?.documents).toEqual([{ title: 'API', content: 'GET /x', is_endpoint_doc: false }]);
    expect(cloud.requests.map((r) => r.path)).toEqual(['/skill-packs']);
  });
});

describe('a file edited on disk', () => {
  it('sends its text and its file name as the title of the entry it names', async () => {
    const cloud = playKnowledgeCloud();
    host.handle('read_ke_from_disk', () =>
      file({ id: 'e7', title: 'Q3- plan', content: 'Edited.', tags: ['changed on disk'], pinned: true }),
    );
    changed('Work/Q3- plan.md', 'modified');
    await vi.waitFor(() => expect(requestsOf(cloud, 'PATCH')).toHaveLength(1));
    expect(requestsOf(cloud, 'PATCH')[0]).toEqual({
      method: 'PATCH',
      path: '/knowledge/e7',
      body: { content: 'Edited.', title: 'Q3- plan' },
    });
    expect(callsOf(host, 'read_ke_from_disk')).toEqual([{ absPath: `${KNOWLEDGE}/Work/Q3- plan.md` }]);
  });

  it('makes a new file without an id an entry in a new folder and writes the id into the file', async () => {
    const cloud = playKnowledgeCloud({ folders: [{ id: 'f-deep', name: 'notes', parent_folder_id: 'f-other' }] });
    host.handle('read_ke_from_disk', () => file({ folder_path: 'notes', tags: ['idea'] }));
    changed('notes/idea.md', 'created');
    await vi.waitFor(() => expect(callsOf(host, 'write_ke_to_disk')).toHaveLength(1));
    const writes = cloud.requests.filter((r) => r.method === 'POST');
    expect(writes).toEqual([
      { method: 'POST', path: '/knowledge/folders', body: { name: 'notes', parent_folder_id: null } },
      {
        method: 'POST',
        path: '/knowledge',
        body: { title: 'idea', content: 'A thought.', tags: ['idea'], folder_id: 'folder-1' },
      },
    ]);
    const [write] = callsOf(host, 'write_ke_to_disk');
    expect(write).toMatchObject({ title: 'idea', content: 'A thought.', folderPath: 'notes' });
    expect(JSON.parse(String(write?.frontmatterJson))).toEqual({
      id: 'entry-2',
      tags: ['idea'],
      pinned: false,
      created_by: 'User',
      wikilinks: ['Linked one'],
    });
  });

  it('finds the folders of a nested path and makes only the missing one', async () => {
    const cloud = playKnowledgeCloud({
      folders: [
        { id: 'f-projects', name: 'Projects', parent_folder_id: null },
        { id: 'f-plans-elsewhere', name: 'Plans', parent_folder_id: null },
      ],
    });
    host.handle('read_ke_from_disk', () => file({ folder_path: 'Projects/Plans' }));
    changed('Projects/Plans/idea.md', 'created');
    await vi.waitFor(() => expect(callsOf(host, 'write_ke_to_disk')).toHaveLength(1));
    expect(cloud.requests.filter((r) => r.method === 'POST').map((r) => r.body)).toEqual([
      { name: 'Plans', parent_folder_id: 'f-projects' },
      { title: 'idea', content: 'A thought.', tags: [], folder_id: 'folder-1' },
    ]);
  });

  it('makes a file at the top an entry without a folder', async () => {
    const cloud = playKnowledgeCloud();
    host.handle('read_ke_from_disk', () => file({}));
    changed('idea.md', 'created');
    await vi.waitFor(() => expect(callsOf(host, 'write_ke_to_disk')).toHaveLength(1));
    expect(requestsOf(cloud, 'GET', '/knowledge/folders')).toEqual([]);
    expect(requestsOf(cloud, 'POST', '/knowledge')[0]?.body).toMatchObject({ folder_id: null });
  });

  it('says on the console when a new file could not become an entry', async () => {
    const errors = vi.spyOn(console, 'error').mockImplementation(() => {});
    const cloud = playKnowledgeCloud({ folders: null });
    host.handle('read_ke_from_disk', () => file({ folder_path: 'notes' }));
    changed('notes/idea.md', 'created');
    await vi.waitFor(() => expect(errors).toHaveBeenCalledTimes(1));
    expect(errors.mock.calls[0]?.[0]).toBe('[disk→app] Failed to create KE from file:');
    expect(requestsOf(cloud, 'POST')).toEqual([]);
    errors.mockRestore();
  });

  it('deletes the entry of a removed file the host knows, and nothing for one it does not', async () => {
    const cloud = playKnowledgeCloud();
    host.handle('get_ke_id_by_path', (args) => (args.absPath === `${KNOWLEDGE}/Known.md` ? 'e-known' : null));
    changed('Unknown.md', 'removed');
    changed('Known.md', 'removed');
    await vi.waitFor(() => expect(callsOf(host, 'get_ke_id_by_path')).toHaveLength(2));
    await vi.waitFor(() => expect(requestsOf(cloud, 'DELETE')).toHaveLength(1));
    expect(requestsOf(cloud, 'DELETE')[0]?.path).toBe('/knowledge/e-known');
  });

  it('ignores what is not a Markdown file, an unknown action and a file that cannot be read', async () => {
    const cloud = playKnowledgeCloud();
    host.handle('read_ke_from_disk', () => {
      throw new HostError('Failed to read: No such file or directory');
    });
    changed('notes', 'modified');
    changed('picture.png', 'created');
    changed('idea.md', 'renamed');
    expect(host.calls).toEqual([]);
    changed('gone.md', 'modified');
    await vi.waitFor(() => expect(callsOf(host, 'read_ke_from_disk')).toHaveLength(1));
    await new Promise((resolve) => setTimeout(resolve, 20));
    expect(cloud.requests).toEqual([]);
  });
});
