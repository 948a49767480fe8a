// A batch of uploads against a cloud that keeps folders and files: what is
// uploaded where, what a retry repeats, and what the batch says at the end.
import { zipSync } from 'fflate';
import { http, HttpResponse } from 'msw';
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { api } from '../lib/cloud/api';
import type { Clock } from '../lib/clock';
import { runSessionEnd } from '../lib/session-end';
import { uploadOutcome } from '../lib/memory/uploads/batch';
import { readDroppedItems } from '../lib/memory/uploads/drop';
import type { Pick } from '../lib/memory/uploads/picks';
import { at, cloud, makeJwt } from '../test/cloud';
import { withNodeMultipart } from '../test/multipart';
import { ARRIVED_HIDE_MS, brainUploadClock, useBrainUploadStore } from './brain-upload-store';
import { useSwarmStore } from './swarm-store';

beforeAll(() => withNodeMultipart());
afterAll(() => vi.unstubAllGlobals());

interface Folder {
  id: string;
  name: string;
  parent_folder_id: string | null;
}

let folders: Folder[];
let uploads: string[];
let moves: [string, string][];
/** Names whose upload the cloud refuses, and file ids whose move it refuses. */
let refuseUpload: Set<string>;
let refuseMove: Set<string>;
let refuseFolder: Set<string>;

beforeEach(() => {
  folders = [{ id: 'base', name: 'Inbox', parent_folder_id: null }];
  uploads = [];
  moves = [];
  refuseUpload = new Set();
  refuseMove = new Set();
  refuseFolder = new Set();
  localStorage.setItem('olvy_jwt', makeJwt({ sub: 'user-1' }));
  vi.spyOn(console, 'warn').mockImplementation(() => {});
  cloud.use(
    http.get(at('/knowledge/folders'), () => HttpResponse.json(folders)),
    http.post(at('/knowledge/folders'), async ({ request }) => {
      const body = (await request.json()) as Omit<Folder, 'id'>;
      if (refuseFolder.has(body.name)) return HttpResponse.json({ detail: 'no' }, { status: 500 });
      const folder = { id: `d${folders.length}`, ...body };
      folders.push(folder);
      return HttpResponse.json(folder, { status: 201 });
    }),
    http.post(at('/files/upload'), async ({ request }) => {
      const name = ((await request.formData()).get('file') as File).name;
      if (refuseUpload.has(name)) {
        refuseUpload.delete(name);
        return new HttpResponse(null, { status: 500 });
      }
      uploads.push(name);
      return HttpResponse.json({ id: `file-${name}`, name }, { status: 201 });
    }),
    http.post(at('/files/:id/move-to-folder'), async ({ params, request }) => {
      const id = String(params.id);
      if (refuseMove.has(id)) {
        refuseMove.delete(id);
        return new HttpResponse(null, { status: 500 });
      }
      moves.push([id, ((await request.json()) as { folder_id: string }).folder_id]);
      return HttpResponse.json({ id });
    }),
  );
});
afterEach(() => vi.restoreAllMocks());

const store = () => useBrainUploadStore.getState();
const file = (name: string, type = '') => new File([`bytes of ${name}`], name, { type });
const pick = (name: string, ...path: string[]): Pick => ({ file: file(name), path });
const statuses = () => store().items.map((item) => `${item.name}:${item.status}`);
const folderPath = (id: string): string => {
  const folder = folders.find((entry) => entry.id === id);
  if (!folder) return id;
  return folder.parent_folder_id === null ? folder.name : `${folderPath(folder.parent_folder_id)}/${folder.name}`;
};
const filed = () => moves.map(([id, folder]) => `${id.replace('file-', '')} → ${folderPath(folder)}`);

describe('a batch with failures', () => {
  it('counts a refused upload, offers a retry, and the retry uploads only that file into the same folder', async () => {
    refuseUpload.add('b.txt');
    await store().uploadIntake([pick('a.txt'), pick('b.txt'), pick('c.txt')], 'base');
    expect(statuses()).toEqual(['a.txt:arrived', 'b.txt:failed', 'c.txt:arrived']);
    expect(uploadOutcome(store().batch)).toEqual({ tone: 'warn', retry: true, text: "2 of 3 arrived — 1 didn't." });

    await store().retryFailed();
    expect(uploads).toEqual(['a.txt', 'c.txt', 'b.txt']);
    expect(filed()).toEqual(['a.txt → Inbox', 'c.txt → Inbox', 'b.txt → Inbox']);
    expect(uploadOutcome(store().batch)?.text).toBe('She has it — watch it arrive.');
  });

  it('retries a file that arrived but was not filed with the move alone', async () => {
    refuseMove.add('file-a.txt');
    await store().uploadIntake([pick('a.txt', 'Notes')], null);
    expect(uploadOutcome(store().batch)?.text).toBe("That didn't upload.");

    await store().retryFailed();
    expect(uploads).toEqual(['a.txt']);
    expect(filed()).toEqual(['a.txt → Notes']);
    expect(store().batch).toEqual({ phase: 'done', total: 1, done: 1, failed: 0 });
  });

  it('fails the files whose folder cannot be made, and counts them', async () => {
    refuseFolder.add('Broken');
    await store().uploadIntake([pick('a.txt', 'Broken'), pick('b.txt', 'Fine'), pick('c.txt', 'Broken', 'deep')], null);
    expect(statuses()).toEqual(['a.txt:failed', 'b.txt:arrived', 'c.txt:failed']);
    expect(uploads).toEqual(['b.txt']);
    expect(uploadOutcome(store().batch)?.text).toBe("1 of 3 arrived — 2 didn't.");
  });

  it('says none uploaded when every file failed, and leaves the memory alone', async () => {
    refuseUpload.add('a.txt');
    refuseUpload.add('b.txt');
    await store().uploadIntake([pick('a.txt'), pick('b.txt')], null);
    expect(uploadOutcome(store().batch)?.text).toBe('None of the 2 uploaded.');
    expect(useSwarmStore.getState().knowledgeVersion).toBe(0);
  });
});

describe('folders', () => {
  it('recreates a dropped folder, reusing folders in any letter case, and never uploads the dot file', async () => {
    folders.push({ id: 'photos', name: 'Photos', parent_folder_id: null });
    const entry = (name: string, children?: FileSystemEntry[]) =>
      ({
        name,
        isFile: !children,
        isDirectory: !!children,
        file: (done: (value: File) => void) => done(file(name)),
        createReader: () => {
          const left = [...(children ?? [])];
          return { readEntries: (done: (batch: FileSystemEntry[]) => void) => done(left.splice(0)) };
        },
      }) as unknown as FileSystemEntry;
    const dropped = entry('photos', [entry('a.png'), entry('.DS_Store'), entry('sub', [entry('b.pdf')])]);
    const picks = await readDroppedItems({ items: [{ webkitGetAsEntry: () => dropped }], files: [] });

    await store().uploadIntake(picks, null);
    expect(uploads).toEqual(['a.png', 'b.pdf']);
    expect(filed()).toEqual(['a.png → Photos', 'b.pdf → Photos/sub']);
    expect(folders.filter((folder) => folder.name.toLowerCase() === 'photos')).toHaveLength(1);
  });

  it('puts files without folders into the base folder, or leaves them unfiled without one', async () => {
    await store().uploadIntake([pick('a.txt')], 'base');
    await store().uploadIntake([pick('b.txt')], null);
    expect(filed()).toEqual(['a.txt → Inbox']);
    expect(uploads).toEqual(['a.txt', 'b.txt']);
  });

  it('lists the folders once a batch and makes each missing folder once', async () => {
    let listings = 0;
    cloud.use(
      http.get(at('/knowledge/folders'), () => {
        listings += 1;
        return HttpResponse.json(folders);
      }),
    );
    await store().uploadIntake([pick('a.txt', 'New', 'x'), pick('b.txt', 'new', 'X'), pick('c.txt', 'New')], 'base');
    expect(listings).toBe(1);
    expect(filed()).toEqual(['a.txt → Inbox/New/x', 'b.txt → Inbox/New/x', 'c.txt → Inbox/New']);
  });
});

describe('archives', () => {
  const zip = (name: string, bytes: Uint8Array) => new File([bytes as BlobPart], name);

  it('uploads an archive’s files into its folders', async () => {
    const text = (value: string) => new TextEncoder().encode(value);
    await store().uploadIntake(
      [{ file: zip('trip.zip', zipSync({ 'a.txt': text('a'), 'b/c.txt': text('c') })), path: [] }],
      null,
    );
    expect(filed()).toEqual(['a.txt → trip', 'c.txt → trip/b']);
  });

  it('shows a damaged archive as one failed row that a retry skips', async () => {
    const cut = zipSync({ 'a.txt': new TextEncoder().encode('a'.repeat(100)) }).subarray(0, 60);
    await store().uploadIntake([{ file: zip('cut.zip', cut), path: [] }, pick('fine.txt')], null);
    expect(statuses()).toEqual(['cut.zip:failed', 'fine.txt:arrived']);

    const before = store();
    await store().retryFailed();
    expect(store()).toBe(before);
    expect(uploads).toEqual(['fine.txt']);
  });

  it('says nothing could be read when only clutter was given', async () => {
    await store().uploadIntake([pick('.DS_Store'), pick('a.txt', '__MACOSX')], null);
    expect(store().batch.phase).toBe('empty');
    expect(uploadOutcome(store().batch)?.text).toBe('Nothing in there she could read.');
    expect(store().visible).toBe(false);
    expect(uploads).toEqual([]);
  });
});

describe('progress', () => {
  it('moves forward only, stops at 1, and is kept by a failed file', async () => {
    const seen: number[] = [];
    vi.spyOn(api.files, 'upload').mockImplementation(async (_file, _region, _tags, onProgress) => {
      for (const fraction of [0.4, 0.2, 0.7, 1.5]) {
        onProgress?.(fraction);
        seen.push(store().items[0]?.progress ?? -1);
      }
      throw new Error('refused');
    });
    await store().uploadIntake([pick('a.txt')], null);
    expect(seen).toEqual([0.4, 0.4, 0.7, 1]);
    expect(store().items[0]).toMatchObject({ status: 'failed', progress: 1 });
  });
});

describe('one batch at a time', () => {
  it('ignores an intake while a batch is busy', async () => {
    let release = () => {};
    cloud.use(
      http.post(at('/files/upload'), async () => {
        await new Promise<void>((resolve) => (release = resolve));
        uploads.push('slow');
        return HttpResponse.json({ id: 'slow' }, { status: 201 });
      }),
    );
    const running = store().uploadIntake([pick('a.txt')], null);
    await vi.waitFor(() => expect(store().items[0]?.status).toBe('uploading'));
    const during = store();
    await store().uploadIntake([pick('b.txt')], null);
    expect(store()).toBe(during);
    release();
    await running;
    expect(uploads).toEqual(['slow']);
    expect(store().items.map((item) => item.name)).toEqual(['a.txt']);
  });

  it('ignores an empty intake', async () => {
    const before = store();
    await store().uploadIntake([], null);
    expect(store()).toBe(before);
  });

  it('stops writing when the session ends mid-batch', async () => {
    let release = () => {};
    cloud.use(
      http.post(at('/files/upload'), async () => {
        await new Promise<void>((resolve) => (release = resolve));
        return HttpResponse.json({ id: 'x' }, { status: 201 });
      }),
    );
    const running = store().uploadIntake([pick('a.txt'), pick('b.txt')], null);
    await vi.waitFor(() => expect(store().items[0]?.status).toBe('uploading'));
    runSessionEnd();
    release();
    await running;
    expect(store()).toMatchObject({ batch: { phase: 'idle' }, items: [], visible: false });
  });
});

describe('the card’s life', () => {
  const timers: { callback: () => void; ms: number }[] = [];
  const clock: Clock = {
    now: () => 0,
    setTimeout: (callback, ms) => {
      timers.push({ callback, ms });
      return timers.length as unknown as ReturnType<Clock['setTimeout']>;
    },
    clearTimeout: (handle) => {
      const timer = timers[(handle as unknown as number) - 1];
      if (timer) timer.callback = () => {};
    },
  };
  beforeEach(() => {
    timers.length = 0;
    brainUploadClock.current = clock;
  });
  afterEach(() => {
    brainUploadClock.current = { now: Date.now, setTimeout, clearTimeout };
  });

  it('shows a whole success, tells the memory, and hides 6 s later', async () => {
    await store().uploadIntake([pick('a.txt')], null);
    expect(store().visible).toBe(true);
    expect(uploadOutcome(store().batch)?.text).toBe('She has it — watch it arrive.');
    expect(useSwarmStore.getState().knowledgeVersion).toBe(1);
    expect(timers.map((timer) => timer.ms)).toEqual([ARRIVED_HIDE_MS]);
    timers[0]?.callback();
    expect(store()).toMatchObject({ batch: { phase: 'idle', total: 0 }, items: [], visible: false });
  });

  it('keeps a batch with failures until it is dismissed', async () => {
    refuseUpload.add('a.txt');
    await store().uploadIntake([pick('a.txt'), pick('b.txt')], null);
    expect(timers).toEqual([]);
    store().dismiss();
    expect(store()).toMatchObject({ batch: { phase: 'idle' }, items: [], visible: false });
  });

  it('only hides a busy batch when dismissed, and a new batch cancels the pending hide', async () => {
    await store().uploadIntake([pick('a.txt')], null);
    let release = () => {};
    cloud.use(
      http.post(at('/files/upload'), async () => {
        await new Promise<void>((resolve) => (release = resolve));
        return HttpResponse.json({ id: 'x' }, { status: 201 });
      }),
    );
    const running = store().uploadIntake([pick('b.txt')], null);
    await vi.waitFor(() => expect(store().items[0]?.status).toBe('uploading'));
    timers[0]?.callback();
    store().dismiss();
    expect(store()).toMatchObject({ batch: { phase: 'busy' }, visible: false });
    expect(store().items).toHaveLength(1);
    release();
    await running;
    expect(store().batch.phase).toBe('done');
  });

  it('numbers the items across batches', async () => {
    await store().uploadIntake([pick('a.txt'), pick('b.txt')], null);
    const first = store().items.map((item) => item.id);
    await store().uploadIntake([pick('c.txt')], null);
    expect([...first, store().items[0]?.id]).toEqual(['u1', 'u2', 'u3']);
  });
});
