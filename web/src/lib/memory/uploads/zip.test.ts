// @vitest-environment node
// Unpacking archives: which entries become files, under which folders, and
// which archives are refused before anything is expanded.
import { zipSync, type Zippable } from 'fflate';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { expandPicks } from './expand';
import { ARCHIVE_BROKEN, ARCHIVE_TOO_LARGE, unpackZip, ZIP_MAX_ENTRIES } from './zip';

const text = (value: string) => new TextEncoder().encode(value);
const listing = (bytes: Uint8Array, name = 'notes.zip') => {
  const result = unpackZip(bytes, name);
  if (!('entries' in result)) throw new Error(`broken: ${result.broken}`);
  return result.entries.map((entry) => [...entry.path, entry.name].join('/'));
};

/** Offsets of each header with `signature`, by the entry name it holds. */
function headers(zip: Uint8Array, signature: number, nameAt: number, lengthAt: number) {
  const view = new DataView(zip.buffer, zip.byteOffset, zip.byteLength);
  const found = new Map<string, number>();
  for (let at = 0; at + nameAt <= zip.length; at++) {
    if (view.getUint32(at, true) !== signature) continue;
    const length = view.getUint16(at + lengthAt, true);
    found.set(new TextDecoder().decode(zip.subarray(at + nameAt, at + nameAt + length)), at);
  }
  return { view, found };
}

/** Makes a deflated entry's data unreadable: a block of the reserved type. */
function corrupt(zip: Uint8Array, name: string): Uint8Array {
  const { view, found } = headers(zip, 0x04034b50, 30, 26);
  const at = found.get(name) as number;
  zip[at + 30 + view.getUint16(at + 26, true) + view.getUint16(at + 28, true)] = 0xff;
  return zip;
}

/** Rewrites the uncompressed size the central directory declares for `name`. */
function declare(zip: Uint8Array, name: string, bytes: number): Uint8Array {
  const { view, found } = headers(zip, 0x02014b50, 46, 28);
  view.setUint32((found.get(name) as number) + 24, bytes, true);
  return zip;
}

describe('an archive’s folders', () => {
  it.each<[string, Zippable, string, string[]]>([
    [
      'entries sharing one top folder keep their paths',
      { 'Trip/a.txt': text('a'), 'Trip/days/b.txt': text('b') },
      'trip.zip',
      ['Trip/a.txt', 'Trip/days/b.txt'],
    ],
    [
      'loose root files are wrapped in the archive’s name',
      { 'a.txt': text('a'), 'docs/b.txt': text('b') },
      'notes.zip',
      ['notes/a.txt', 'notes/docs/b.txt'],
    ],
    [
      'two top folders are wrapped too',
      { 'x/a.txt': text('a'), 'y/b.txt': text('b') },
      'Two.ZIP',
      ['Two/x/a.txt', 'Two/y/b.txt'],
    ],
    ['a name that is only ".zip" stays whole', { 'a.txt': text('a') }, '.zip', ['.zip/a.txt']],
    [
      'folder entries, absolute names and climbing names are skipped',
      {
        'Trip/': new Uint8Array(),
        'Trip/a.txt': text('a'),
        '../x': text('x'),
        '/etc/y': text('y'),
        'Trip/../z': text('z'),
      },
      'trip.zip',
      ['Trip/a.txt'],
    ],
  ])('%s', (_label, files, name, expected) => {
    expect(listing(zipSync(files), name)).toEqual(expected);
  });

  it('keeps each entry’s bytes', () => {
    const result = unpackZip(zipSync({ 'a.txt': text('hello') }), 'a.zip');
    expect('entries' in result && new TextDecoder().decode(result.entries[0]?.bytes)).toBe('hello');
  });
});

describe('archives that are refused', () => {
  const many = () => {
    const files: Zippable = { 'bad.txt': text('x'.repeat(200)) };
    for (let i = 0; i < ZIP_MAX_ENTRIES; i++) files[`f${i}.txt`] = new Uint8Array();
    return files;
  };

  it.each<[string, () => Uint8Array, string]>([
    [
      'a truncated archive would not open',
      () => zipSync({ 'a.txt': text('a'.repeat(100)) }).subarray(0, 60),
      ARCHIVE_BROKEN,
    ],
    [
      'an entry that cannot be inflated',
      () => corrupt(zipSync({ 'bad.txt': text('x'.repeat(200)) }), 'bad.txt'),
      ARCHIVE_BROKEN,
    ],
    // Each carries an entry that cannot be inflated: refused as too large, nothing was expanded.
    ['10,001 entries', () => corrupt(zipSync(many()), 'bad.txt'), ARCHIVE_TOO_LARGE],
    [
      '600 MB declared',
      () =>
        corrupt(
          declare(
            zipSync({ 'big.bin': [text('z'), { level: 0 }], 'bad.txt': text('x'.repeat(200)) }),
            'big.bin',
            600 * 1024 * 1024,
          ),
          'bad.txt',
        ),
      ARCHIVE_TOO_LARGE,
    ],
  ])('%s', (_label, make, reason) => {
    expect(unpackZip(make(), 'a.zip')).toEqual({ broken: reason });
  });

  it('takes 10,000 entries', () => {
    const files: Zippable = {};
    for (let i = 0; i < ZIP_MAX_ENTRIES; i++) files[`f${i}.txt`] = new Uint8Array();
    const result = unpackZip(zipSync(files), 'a.zip');
    expect('entries' in result && result.entries.length).toBe(ZIP_MAX_ENTRIES);
  });
});

describe('expanding picks', () => {
  const archive = (files: Zippable, name: string, type = '') =>
    new File([zipSync(files) as BlobPart], name, { type, lastModified: 1_700_000_000_000 });

  // The clutter folder still counts as a second top folder, so the files are wrapped.
  it('replaces a top-level archive by its files, dated with the archive and without clutter', async () => {
    const zip = archive(
      {
        'Trip/a.txt': text('a'),
        'Trip/.DS_Store': text('x'),
        '__MACOSX/Trip/._a.txt': text('x'),
        'Trip/Thumbs.db': text('x'),
      },
      'bundle',
      'application/x-zip-compressed',
    );
    const picks = await expandPicks([{ file: zip, path: [] }]);
    expect(picks.map((pick) => [pick.path, pick.file.name, pick.file.lastModified])).toEqual([
      [['bundle', 'Trip'], 'a.txt', 1_700_000_000_000],
    ]);
    expect(await picks[0]?.file.text()).toBe('a');
  });

  it('leaves an archive inside a picked folder as a file, and drops clutter picks', async () => {
    const inner = archive({ 'a.txt': text('a') }, 'inner.zip');
    const picks = [
      { file: inner, path: ['box'] },
      { file: new File(['x'], 'desktop.ini'), path: [] },
      { file: new File(['x'], 'b.txt'), path: ['.git'] },
    ];
    expect(await expandPicks(picks)).toEqual([{ file: inner, path: ['box'] }]);
  });

  it('turns an archive that would not open into one broken pick', async () => {
    const file = new File([zipSync({ 'a.txt': text('a'.repeat(100)) }).subarray(0, 60) as BlobPart], 'cut.zip');
    expect(await expandPicks([{ file, path: [] }])).toEqual([{ file, path: [], broken: ARCHIVE_BROKEN }]);
  });
});

describe('unpacking off the page’s thread', () => {
  afterEach(() => vi.unstubAllGlobals());
  const zip = () => new File([zipSync({ 'a.txt': text('a') }) as BlobPart], 'w.zip');

  /** A worker that answers as the real one would, or fails to start. */
  const stubWorker = (starts: boolean, made: string[]) =>
    vi.stubGlobal(
      'Worker',
      class {
        onmessage: ((event: { data: unknown }) => void) | null = null;
        onerror: (() => void) | null = null;
        constructor(url: URL) {
          made.push(url.pathname.split('/').pop() ?? '');
        }
        postMessage(data: { bytes: ArrayBuffer; name: string }) {
          queueMicrotask(() =>
            starts ? this.onmessage?.({ data: unpackZip(new Uint8Array(data.bytes), data.name) }) : this.onerror?.(),
          );
        }
        terminate() {}
      },
    );

  it.each([
    ['hands the archive to the worker and takes its files', true],
    ['unpacks in place when the worker cannot start', false],
  ])('%s', async (_label, starts) => {
    const made: string[] = [];
    stubWorker(starts, made);
    const picks = await expandPicks([{ file: zip(), path: [] }]);
    expect(made).toEqual(['zip-worker.ts']);
    expect(picks.map((pick) => [pick.path, pick.file.name])).toEqual([[['w'], 'a.txt']]);
  });
});
