// @vitest-environment node
import { afterEach, describe, expect, it, vi } from 'vitest';
import { ManualClock } from '../../../../test/fakes';
import { dropFilesOnBoard, type DropServices } from './board-drops';
import { removeItem } from './edits';
import { mediaModeOf, mediaNodeFrom, mediaTypeOf, withoutLocalUrls } from './media';
import { EMPTY_DOC, fileNodeMinHeight, makeNode, type CanvasDoc } from './model';

function localBoard() {
  let doc: CanvasDoc = EMPTY_DOC;
  const committed: CanvasDoc[] = [];
  return {
    committed,
    current: () => doc,
    commit: (next: CanvasDoc) => {
      doc = next;
      committed.push(next);
    },
  };
}

function services(clock: ManualClock, contentUrl: (id: string) => Promise<string>) {
  let blobs = 0;
  const released: string[] = [];
  let uploads = 0;
  const made: DropServices = {
    upload: vi.fn(async () => `up-${++uploads}`),
    contentUrl: vi.fn(contentUrl),
    objectUrl: () => `blob:olvy/${++blobs}`,
    release: (url) => void released.push(url),
    ratioOf: async () => 1600 / 900,
    clock,
  };
  return { made, released };
}

const png = (name: string) => new File(['x'], name, { type: 'image/png' });
// Lets the promises of one try settle.
const settle = () => new Promise((resolve) => setTimeout(resolve, 0));

describe('files dropped on the board', () => {
  afterEach(() => vi.restoreAllMocks());

  it('makes media nodes 20 units apart, each shown at once from its local address', async () => {
    const clock = new ManualClock();
    const board = localBoard();
    const { made } = services(clock, async () => '');
    await dropFilesOnBoard([png('a.png'), png('b.png'), png('c.png')], { x: 100, y: 50 }, board, made);
    expect(board.current().nodes.map(({ x, y, url, file_ref, height }) => ({ x, y, url, file_ref, height }))).toEqual([
      { x: 100, y: 50, url: 'blob:olvy/1', file_ref: 'up-1', height: 257 },
      { x: 120, y: 70, url: 'blob:olvy/2', file_ref: 'up-2', height: 257 },
      { x: 140, y: 90, url: 'blob:olvy/3', file_ref: 'up-3', height: 257 },
    ]);
  });

  it('switches to the cloud address on the fifth try, 10 s after the upload, and releases the local one', async () => {
    const clock = new ManualClock();
    const board = localBoard();
    let asked = 0;
    const { made, released } = services(clock, async () => (++asked === 5 ? 'https://files.test/a' : ''));
    await dropFilesOnBoard([png('a.png')], { x: 0, y: 0 }, board, made);
    for (let second = 2; second <= 8; second += 2) {
      clock.advance(2000);
      await settle();
    }
    expect(board.current().nodes[0]!.url).toBe('blob:olvy/1');
    clock.advance(2000);
    await settle();
    expect(clock.time).toBe(10_000);
    expect(board.current().nodes[0]!.url).toBe('https://files.test/a');
    expect(released).toEqual(['blob:olvy/1']);
  });

  it('asks exactly 15 times when no address ever comes, failed tries included', async () => {
    const clock = new ManualClock();
    const board = localBoard();
    let asked = 0;
    const { made } = services(clock, async () => {
      asked += 1;
      if (asked % 2 === 0) throw new Error('404');
      return '';
    });
    await dropFilesOnBoard([png('a.png')], { x: 0, y: 0 }, board, made);
    for (let i = 0; i < 20; i++) {
      clock.advance(2000);
      await settle();
    }
    expect(asked).toBe(15);
    expect(board.current().nodes[0]!.url).toBe('blob:olvy/1');
  });

  it('lists another file in a file node, and goes on after a failed upload', async () => {
    const clock = new ManualClock();
    const board = localBoard();
    const { made } = services(clock, async () => '');
    vi.mocked(made.upload).mockRejectedValueOnce(new Error('413'));
    const logged = vi.spyOn(console, 'error').mockImplementation(() => {});
    const notes = new File(['hi'], 'notes.txt', { type: 'text/plain' });
    await dropFilesOnBoard([png('lost.png'), notes], { x: 0, y: 0 }, board, made);
    expect(logged).toHaveBeenCalledWith('[canvas] File upload failed:', expect.any(Error));
    expect(board.current().nodes).toEqual([
      expect.objectContaining({
        type: 'file',
        x: 20,
        y: 20,
        width: 300,
        height: 180,
        title: 'notes.txt',
        items: [expect.objectContaining({ source: 'upload', name: 'notes.txt', mime_type: 'text/plain' })],
      }),
    ]);
  });

  it('never saves a local address, and keeps the upload id', () => {
    const node = mediaNodeFrom(
      { name: 'a.png', url: 'blob:olvy/1', ratio: 2, mode: 'image', fileRef: 'up-1' },
      { x: 0, y: 0 },
      'n',
    );
    const saved = withoutLocalUrls({ nodes: [node, { ...node, id: 'm', url: 'https://files.test/a' }], edges: [] });
    expect(saved.nodes[0]).not.toHaveProperty('url');
    expect(saved.nodes[0]).toMatchObject({ file_ref: 'up-1', width: 400, height: 232, mediaMode: 'image' });
    expect(saved.nodes[1]!.url).toBe('https://files.test/a');
  });
});

describe('file kinds and items', () => {
  it.each([
    ['photo.JPG', 'image', 'image/jpeg'],
    ['clip.mov', 'video', 'video/mov'],
    ['drawing.svg', 'image', 'image/svg'],
    ['README', null, undefined],
    ['png', null, undefined],
    ['report.pdf', null, undefined],
  ])('%s is %s', (name, mode, type) => {
    expect(mediaModeOf(name)).toBe(mode);
    expect(mediaTypeOf(name)).toBe(type);
  });

  it('takes the picture away with the last item of a media node', () => {
    const node = {
      ...makeNode('media', 0, 0, 'n'),
      mediaMode: 'image' as const,
      url: 'https://x.test/a',
      items: [{ id: 'i1', source: 'upload' as const, name: 'a.png' }],
    };
    const doc = removeItem({ nodes: [node], edges: [] }, 'n', 'i1');
    expect(doc.nodes[0]).not.toHaveProperty('mediaMode');
    expect(doc.nodes[0]).not.toHaveProperty('url');
    expect(doc.nodes[0]!.items).toEqual([]);
    expect(fileNodeMinHeight(2)).toBe(154);
  });
});
