// The folder-index watcher inside the desktop shell: a fake host serves a small
// disk, msw the cloud's folder list and the uploads.
import { http, HttpResponse } from 'msw';
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { at, cloud, makeJwt } from '../../test/cloud';
import { HostError, installFakeBridge, type FakeBridge } from '../../test/fake-bridge';

type Watcher = typeof import('./index');
type Swarm = typeof import('../../stores/swarm-store');

const ROOT = '/home/ada/Notes';

interface DiskFile {
  bytes: Uint8Array;
  modified: number;
}

let host: FakeBridge;
let watcherModule: Watcher;
let swarm: Swarm;
let disk: Map<string, DiskFile>;
let unlistable: Set<string>;
let folderRequests: number;
let deltas: Array<{ id: string; body: unknown }>;
let folders: unknown[];

const encoder = new TextEncoder();
const put = (path: string, content: string | Uint8Array, modified = 1) =>
  disk.set(`${ROOT}/${path}`, { bytes: typeof content === 'string' ? encoder.encode(content) : content, modified });

function answerDisk(bridge: FakeBridge) {
  const file = (args: Record<string, unknown>) => {
    const found = disk.get(String(args.path));
    if (!found) throw new HostError('No such file.');
    return found;
  };
  bridge.handle('local_read_dir', (args) => {
    const dir = String(args.path);
    if (unlistable.has(dir)) throw new HostError('That folder cannot be read.');
    const entries = new Map<string, Record<string, unknown>>();
    for (const [path, { bytes, modified }] of disk) {
      if (!path.startsWith(`${dir}/`)) continue;
      const [name = '', ...rest] = path.slice(dir.length + 1).split('/');
      const isDirectory = rest.length > 0;
      entries.set(name, {
        name,
        isDirectory,
        isFile: !isDirectory,
        isSymlink: false,
        size: isDirectory ? 0 : bytes.length,
        modified: isDirectory ? 0 : modified,
      });
    }
    return [...entries.values()];
  });
  bridge.handle('local_read_text_file', (args) => new TextDecoder().decode(file(args).bytes));
  bridge.handle('local_read_file_base64', (args) => btoa(String.fromCharCode(...file(args).bytes)));
}

beforeAll(async () => {
  host = installFakeBridge();
  vi.resetModules();
  watcherModule = await import('./index');
  swarm = await import('../../stores/swarm-store');
});
afterAll(() => host.remove());

beforeEach(() => {
  host.calls.length = 0;
  disk = new Map();
  unlistable = new Set();
  folderRequests = 0;
  deltas = [];
  folders = [{ id: 'f1', path: ROOT, label: 'Notes' }];
  answerDisk(host);
  localStorage.setItem('olvy_jwt', makeJwt({ sub: 'u1', exp: 4_102_444_800 }));
  cloud.use(
    http.get(at('/local-index/folders'), () => {
      folderRequests += 1;
      return HttpResponse.json(folders);
    }),
    http.post(at('/local-index/folders/:id/sync-delta'), async ({ params, request }) => {
      deltas.push({ id: String(params.id), body: await request.json() });
      return HttpResponse.json({ ok: true });
    }),
  );
  vi.spyOn(console, 'log').mockImplementation(() => {});
  vi.spyOn(console, 'debug').mockImplementation(() => {});
});
afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
});

const delta = (added: unknown[] = [], changed: unknown[] = [], deleted_paths: string[] = []) => ({
  added,
  changed,
  deleted_paths,
});

describe('the content hash and the file names', () => {
  it.each([
    ['abc', '22ci'],
    ['', '0'],
    ['hi', '2kh'],
    // Past 2^31 the value wraps to a negative one.
    ['Hello, world!', '-v3bvnv'],
  ])('hashes %j as %s', (input, expected) => {
    expect(watcherModule.contentHash(input)).toBe(expected);
  });

  it.each([
    ['archive.tar.gz', 'gz'],
    ['README.MD', 'md'],
    ['Makefile', null],
    ['a.', ''],
  ])('gives %s the type %j', (name, type) => {
    expect(watcherModule.fileTypeOf(name)).toBe(type);
  });

  it.each(['.DS_Store', '.git', 'Thumbs.db', 'desktop.ini', ''])('ignores %j', (name) => {
    expect(watcherModule.isIgnored(name)).toBe(true);
  });
});

describe('a sweep', () => {
  it('asks for no folders without a stored session token', async () => {
    localStorage.removeItem('olvy_jwt');
    put('a.md', 'x');
    const watcher = watcherModule.createFolderWatcher();
    await watcher.sweep();
    expect(folderRequests).toBe(0);
    expect(host.calls).toEqual([]);
  });

  it('uploads nothing on the first walk, then exactly the added file', async () => {
    put('old.md', 'old');
    const watcher = watcherModule.createFolderWatcher();
    await watcher.sweep();
    expect(deltas).toEqual([]);

    put('n.md', 'hi');
    const before = swarm.useSwarmStore.getState().knowledgeVersion;
    await watcher.sweep();
    expect(deltas).toEqual([
      {
        id: 'f1',
        body: delta([
          {
            relative_path: 'n.md',
            file_name: 'n.md',
            file_type: 'md',
            size_bytes: 2,
            content_text: 'hi',
            content_hash: '2kh',
          },
        ]),
      },
    ]);
    expect(JSON.stringify(deltas[0]?.body)).toBe(
      '{"added":[{"relative_path":"n.md","file_name":"n.md","file_type":"md","size_bytes":2,"content_text":"hi","content_hash":"2kh"}],"changed":[],"deleted_paths":[]}',
    );
    expect(swarm.useSwarmStore.getState().knowledgeVersion).toBe(before + 1);
    expect(console.log).toHaveBeenCalledWith('[folder-watcher] Notes: +1 ~0 -0');
  });

  it('walks nested folders depth first and never records ignored names', async () => {
    const watcher = watcherModule.createFolderWatcher();
    await watcher.sweep();
    for (const name of ['.DS_Store', '.git/config', 'Thumbs.db', 'desktop.ini', 'docs/Makefile', 'docs/deep/a.txt'])
      put(name, 'x');
    await watcher.sweep();
    expect(deltas[0]?.body).toEqual(
      delta([
        { relative_path: 'docs/Makefile', file_name: 'Makefile', file_type: null, size_bytes: 1 },
        {
          relative_path: 'docs/deep/a.txt',
          file_name: 'a.txt',
          file_type: 'txt',
          size_bytes: 1,
          content_text: 'x',
          content_hash: watcherModule.contentHash('x'),
        },
      ]),
    );
  });

  it('sends a too-long and an empty text without content, and a PDF as the base64 of its bytes', async () => {
    const watcher = watcherModule.createFolderWatcher();
    await watcher.sweep();
    const pdf = Uint8Array.from({ length: 20 * 1024 }, (_, i) => (i * 7 + 3) % 256);
    put('long.txt', 'a'.repeat(100_001));
    put('exact.txt', 'b'.repeat(100_000));
    put('empty.md', '');
    put('paper.pdf', pdf);
    await watcher.sweep();
    const added = (deltas[0]?.body as { added: Array<Record<string, unknown>> }).added;
    const byName = Object.fromEntries(added.map((r) => [r.file_name, r]));
    expect(byName['long.txt']).toEqual({
      relative_path: 'long.txt',
      file_name: 'long.txt',
      file_type: 'txt',
      size_bytes: 100_001,
    });
    expect(byName['empty.md']).toEqual({
      relative_path: 'empty.md',
      file_name: 'empty.md',
      file_type: 'md',
      size_bytes: 0,
    });
    expect(byName['exact.txt']?.content_text).toHaveLength(100_000);
    const decoded = Uint8Array.from(atob(String(byName['paper.pdf']?.content_b64)), (c) => c.charCodeAt(0));
    expect(decoded).toEqual(pdf);
    expect(byName['paper.pdf']?.content_hash).toBe(watcherModule.contentHash(String(20 * 1024)));
  });

  it('counts a same-size edit with a new change time as changed, and a removed file as deleted', async () => {
    put('a.md', 'one', 1);
    put('b.md', 'bye', 1);
    const watcher = watcherModule.createFolderWatcher();
    await watcher.sweep();
    put('a.md', 'two', 2);
    disk.delete(`${ROOT}/b.md`);
    await watcher.sweep();
    expect(deltas[0]?.body).toEqual(
      delta(
        [],
        [
          {
            relative_path: 'a.md',
            file_name: 'a.md',
            file_type: 'md',
            size_bytes: 3,
            content_text: 'two',
            content_hash: watcherModule.contentHash('two'),
          },
        ],
        ['b.md'],
      ),
    );
    await watcher.sweep();
    expect(deltas).toHaveLength(1);
  });

  it('sends every file as deleted while the root cannot be listed, and all as added once it can', async () => {
    put('a.md', 'a');
    put('sub/b.csv', 'b');
    const watcher = watcherModule.createFolderWatcher();
    await watcher.sweep();
    unlistable.add(ROOT);
    await watcher.sweep();
    expect(deltas[0]?.body).toEqual(delta([], [], ['a.md', 'sub/b.csv']));
    unlistable.clear();
    await watcher.sweep();
    const added = (deltas[1]?.body as { added: Array<{ relative_path: string }> }).added;
    expect(added.map((r) => r.relative_path)).toEqual(['a.md', 'sub/b.csv']);
  });

  it('keeps the snapshot after a failed upload and drops the folder cache', async () => {
    const watcher = watcherModule.createFolderWatcher();
    await watcher.sweep();
    cloud.use(http.post(at('/local-index/folders/:id/sync-delta'), () => HttpResponse.json({}, { status: 500 })));
    put('a.md', 'a');
    await watcher.sweep();
    expect(folderRequests).toBe(1);
    expect(console.debug).toHaveBeenCalledWith(`[folder-watcher] Sweep failed for ${ROOT}`, expect.anything());
    cloud.resetHandlers();
    cloud.use(
      http.get(at('/local-index/folders'), () => {
        folderRequests += 1;
        return HttpResponse.json(folders);
      }),
    );
    await watcher.sweep();
    // The list is fetched again, and the file that already failed is not sent again.
    expect(folderRequests).toBe(2);
  });

  it('fetches the folder list once, again after the folders change, and uploads nothing for a new folder', async () => {
    vi.useFakeTimers();
    const watcher = watcherModule.createFolderWatcher();
    watcher.start();
    await vi.advanceTimersByTimeAsync(5_000 + 30_000);
    expect(folderRequests).toBe(1);
    disk.set('/home/ada/Other/x.md', { bytes: encoder.encode('x'), modified: 1 });
    folders = [...folders, { id: 'f2', local_path: '/home/ada/Other', label: '' }];
    window.dispatchEvent(new Event('olvy:local-index-folders-changed'));
    await vi.advanceTimersByTimeAsync(30_000);
    expect(folderRequests).toBe(2);
    expect(host.calls.some((c) => c.cmd === 'local_read_dir' && c.args.path === '/home/ada/Other')).toBe(true);
    expect(deltas).toEqual([]);
  });
});

describe('starting', () => {
  it('logs once, sweeps at 5 s and every 30 s, pauses from an expired session to a refreshed token', async () => {
    vi.useFakeTimers();
    put('a.md', 'a');
    const watcher = watcherModule.createFolderWatcher();
    watcher.start();
    watcher.start();
    expect(vi.mocked(console.log).mock.calls).toEqual([
      ['[folder-watcher] Starting background watcher (30s interval)'],
    ]);
    const walks = () => host.calls.filter((c) => c.cmd === 'local_read_dir').length;

    await vi.advanceTimersByTimeAsync(4_999);
    expect(walks()).toBe(0);
    await vi.advanceTimersByTimeAsync(1);
    expect(walks()).toBe(1);
    await vi.advanceTimersByTimeAsync(25_000);
    expect(walks()).toBe(2);

    window.dispatchEvent(new Event('olvy:auth_expired'));
    // The sign-out that follows clears the token; one stored again does not end
    // the pause, only the refresh event does.
    await vi.advanceTimersByTimeAsync(0);
    localStorage.setItem('olvy_jwt', makeJwt({ sub: 'u1', exp: 4_102_444_800 }));
    put('b.md', 'b');
    await vi.advanceTimersByTimeAsync(60_000);
    expect(walks()).toBe(2);
    expect(folderRequests).toBe(1);

    // A refresh stores the new token before it tells the page.
    localStorage.setItem('olvy_jwt', makeJwt({ sub: 'u1', exp: 4_102_444_801 }));
    window.dispatchEvent(new Event('olvy:token_refreshed'));
    await vi.advanceTimersByTimeAsync(30_000);
    expect(walks()).toBe(3);
    // The expired session dropped the folder cache.
    expect(folderRequests).toBe(2);
    expect(deltas).toHaveLength(1);
  });
});
