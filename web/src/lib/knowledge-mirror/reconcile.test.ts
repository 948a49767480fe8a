// The repair pass inside the desktop shell: the host's view of the knowledge
// folder against the cloud's listing.
import { http, HttpResponse } from 'msw';
import { afterAll, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { at, cloud as msw } from '../../test/cloud';
import { installFakeBridge, type FakeBridge } from '../../test/fake-bridge';
import {
  answerKnowledgeCommands,
  callsOf,
  playKnowledgeCloud,
  requestsOf,
  type CloudState,
} from '../../test/knowledge-mirror';

type Mirror = typeof import('./index');

let host: FakeBridge;
let mirror: Mirror;
let disk: Record<string, unknown>;

beforeAll(async () => {
  host = installFakeBridge();
  vi.resetModules();
  mirror = await import('./index');
});
afterAll(() => host.remove());
beforeEach(() => {
  host.calls.length = 0;
  disk = {};
  answerKnowledgeCommands(host, () => disk);
});

const UPDATED = '2030-04-20T08:00:00Z';
const UPDATED_S = Date.UTC(2030, 3, 20, 8) / 1000;
const KNOWLEDGE = '/home/ada/VeziRA/workspace/knowledge';
const projects = { id: 'f-projects', name: 'Projects', parent_folder_id: null };

const entry = (id: string, title: string, folderId: string | null = null) => ({
  id,
  title,
  content: `${title} text`,
  folder_id: folderId,
  updated_at: UPDATED,
});
const onDisk = (relPath: string, mtime = UPDATED_S) => ({ mtime, path: `${KNOWLEDGE}/${relPath}`, rel_path: relPath });

const synced = () =>
  callsOf(host, 'sync_all_kes_to_disk').map((c) => JSON.parse(String(c.entriesJson)) as Array<Record<string, unknown>>);

describe('the repair pass', () => {
  const nothingDone: Array<[string, Partial<CloudState>, () => void]> = [
    ['the cloud lists no entries', { entries: [] }, () => {}],
    [
      'the entry list fails',
      { entries: [entry('e1', 'A')] },
      () => msw.use(http.get(at('/knowledge'), () => HttpResponse.json({ detail: 'down' }, { status: 500 }))),
    ],
    ['the folder list fails', { entries: [entry('e1', 'A')], folders: null }, () => {}],
  ];
  it.each(nothingDone)('deletes and writes nothing when %s', async (_name, state, extra) => {
    disk = { old: onDisk('Old.md'), other: onDisk('Projects/Other.md', 0) };
    playKnowledgeCloud(state);
    extra();
    await mirror.reconcileKnowledge();
    expect(host.calls.map((c) => c.cmd)).toEqual(['get_ke_disk_state']);
  });

  it('lists at most 1,000 entries and reads the folders', async () => {
    const cloud = playKnowledgeCloud({ entries: [entry('e1', 'A')] });
    disk = { e1: onDisk('A.md') };
    await mirror.reconcileKnowledge();
    expect(cloud.requests.map((r) => `${r.method} ${r.path}`).sort()).toEqual([
      'GET /knowledge/folders',
      'GET /knowledge?limit=1000',
    ]);
  });

  it('counts "-draft-" in draft.md, no older than the cloud, as in place', async () => {
    const cloud = playKnowledgeCloud({ entries: [entry('d', '-draft-')] });
    disk = { d: onDisk('draft.md') };
    await mirror.reconcileKnowledge();
    expect(synced()).toEqual([]);
    expect(requestsOf(cloud, 'GET').filter((r) => r.path.startsWith('/knowledge/d'))).toEqual([]);
  });

  it('counts two entries of one title in Same.md and Same 2.md as in place', async () => {
    playKnowledgeCloud({ entries: [entry('a', 'Same'), entry('b', 'Same')] });
    disk = { a: onDisk('Same.md'), b: onDisk('Same 2.md') };
    await mirror.reconcileKnowledge();
    expect(synced()).toEqual([]);
  });

  it('rewrites missing, older and misplaced files in one bulk write, leaving out one it cannot fetch', async () => {
    const cloud = playKnowledgeCloud({
      folders: [projects],
      entries: [
        entry('in-place', 'Kept', 'f-projects'),
        { ...entry('newer-on-disk', 'Edited'), updated_at: undefined },
        entry('missing', 'Missing'),
        entry('older', 'Older'),
        entry('moved', 'Moved', 'f-projects'),
        entry('renamed', 'New name'),
        entry('unfetchable', 'Unfetchable'),
      ],
    });
    cloud.failing.add('unfetchable');
    disk = {
      'in-place': onDisk('Projects/Kept.md', UPDATED_S + 60),
      'newer-on-disk': onDisk('Edited.md', 5),
      older: onDisk('Older.md', UPDATED_S - 1),
      moved: onDisk('Moved.md'),
      renamed: onDisk('Old name.md'),
    };
    await mirror.reconcileKnowledge();
    const [written, ...more] = synced();
    expect(more).toEqual([]);
    expect(written?.map((e) => [e.id, e.folder_path])).toEqual([
      ['missing', ''],
      ['older', ''],
      ['moved', 'Projects'],
      ['renamed', ''],
    ]);
    expect(written?.[2]).toEqual({
      id: 'moved',
      title: 'Moved',
      content: 'Moved text',
      folder_path: 'Projects',
      tags: [],
      pinned: false,
      created_by: 'User',
      wikilinks: [],
    });
  });

  it('fetches stale entries ten at a time, each ten together', async () => {
    const ids = Array.from({ length: 25 }, (_, i) => `e${i}`);
    playKnowledgeCloud({ entries: ids.map((id) => entry(id, id)) });
    // Each fetch is held until the rest of its ten have arrived (or a while has passed), and notes how many were done.
    const doneAtArrival: number[] = [];
    let done = 0;
    let waiting: Array<() => void> = [];
    msw.use(
      http.get(at('/knowledge/:id'), async ({ params }) => {
        if (params.id === 'folders') return undefined;
        const index = doneAtArrival.push(done) - 1;
        const groupEnd = Math.min(ids.length, index - (index % 10) + 10);
        if (doneAtArrival.length >= groupEnd) {
          for (const release of waiting) release();
          waiting = [];
        } else {
          await new Promise<void>((resolve) => {
            waiting.push(resolve);
            setTimeout(resolve, 500);
          });
        }
        done += 1;
        return HttpResponse.json(entry(String(params.id), String(params.id)));
      }),
    );
    await mirror.reconcileKnowledge();
    expect(doneAtArrival).toEqual([...Array(10).fill(0), ...Array(10).fill(10), ...Array(5).fill(20)]);
    expect(synced()[0]?.map((e) => e.id)).toEqual(ids);
  });

  it('removes the files of entries the cloud no longer lists, by their place in the folder', async () => {
    playKnowledgeCloud({ entries: [entry('e1', 'A')] });
    disk = { e1: onDisk('A.md'), gone: onDisk('Projects/Gone.md'), nowhere: { mtime: 1, rel_path: 'X.md' } };
    await mirror.reconcileKnowledge();
    expect(callsOf(host, 'delete_ke_from_disk')).toEqual([{ relPath: 'Projects/Gone.md' }]);
  });

  it('removes no file when the listing came back full, since more entries may exist', async () => {
    const ids = Array.from({ length: 1_000 }, (_, i) => `e${i}`);
    playKnowledgeCloud({ entries: ids.map((id) => entry(id, id)) });
    disk = Object.fromEntries([...ids.map((id) => [id, onDisk(`${id}.md`)]), ['beyond', onDisk('Beyond.md')]]);
    await mirror.reconcileKnowledge();
    expect(callsOf(host, 'delete_ke_from_disk')).toEqual([]);
    expect(synced()).toEqual([]);
  });
});
