// The knowledge-file wrappers inside the desktop shell: each sends its
// command with exactly the argument keys the host reads.
import { afterAll, beforeAll, expect, it, vi } from 'vitest';
import { installFakeBridge, type FakeBridge } from '../../test/fake-bridge';

type Files = typeof import('./knowledge-files');

let bridge: FakeBridge;
let files: Files;

beforeAll(async () => {
  bridge = installFakeBridge();
  vi.resetModules();
  files = await import('./knowledge-files');
});
afterAll(() => bridge.remove());

it('sends each command with the argument keys of the host', async () => {
  const entry = {
    id: 'e1',
    title: 'T',
    content: 'C',
    folder_path: 'A/B',
    tags: [],
    pinned: false,
    created_by: 'User',
    wikilinks: [],
  };
  const expected: Array<[string, () => Promise<unknown>, Record<string, unknown>]> = [
    [
      'write_ke_to_disk',
      () => files.writeKeToDisk('T', 'C', 'A/B', '{"id":"e1"}'),
      { title: 'T', content: 'C', folderPath: 'A/B', frontmatterJson: '{"id":"e1"}' },
    ],
    ['sync_all_kes_to_disk', () => files.syncAllKesToDisk([entry]), { entriesJson: JSON.stringify([entry]) }],
    ['read_ke_from_disk', () => files.readKeFromDisk('/k/a.md'), { absPath: '/k/a.md' }],
    ['get_ke_disk_state', () => files.getKeDiskState(), {}],
    ['get_ke_id_by_path', () => files.getKeIdByPath('/k/a.md'), { absPath: '/k/a.md' }],
    ['delete_ke_by_id', () => files.deleteKeById('e1'), { keId: 'e1' }],
    ['delete_ke_from_disk', () => files.deleteKeFromDisk('A/a.md'), { relPath: 'A/a.md' }],
    ['ensure_ke_folder', () => files.ensureKeFolder('A/B'), { folderPath: 'A/B' }],
    ['rename_ke_folder', () => files.renameKeFolder('A/B', 'A/C'), { oldPath: 'A/B', newPath: 'A/C' }],
    ['delete_ke_folder', () => files.deleteKeFolder('A/B'), { folderPath: 'A/B' }],
    ['sync_all_skills_to_disk', () => files.syncAllSkillsToDisk('[]'), { skillsJson: '[]' }],
    ['sync_skill_to_disk', () => files.syncSkillToDisk('{}'), { skillJson: '{}' }],
    ['delete_skill_from_disk', () => files.deleteSkillFromDisk('crm'), { slug: 'crm' }],
  ];
  for (const [cmd] of expected) bridge.handle(cmd, () => null);
  for (const [, run] of expected) await run();
  expect(bridge.calls.map((c) => [c.cmd, c.args])).toEqual(expected.map(([cmd, , args]) => [cmd, args]));
});

it('hands a file change to its listener until stopped', async () => {
  const heard = vi.fn();
  const stop = await files.onKeFileChanged(heard);
  const change = { path: 'a.md', abs_path: '/k/a.md', action: 'modified' };
  bridge.emit('ke_file_changed', change);
  stop();
  bridge.emit('ke_file_changed', change);
  expect(heard.mock.calls).toEqual([[change]]);
});
