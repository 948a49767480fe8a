// @vitest-environment node
import { afterEach, describe, expect, it, vi } from 'vitest';
import { ManualClock } from '../../../../test/fakes';
import { insertItems, moveItem } from './edits';
import { dropPathsOnBoard, pickMedia, uploadIntoNode, type LocalServices } from './local-files';
import { EMPTY_DOC, makeNode, type CanvasDoc, type FileItem } from './model';
import { dropFilesOnNode, indexAt, pickedFileItem } from './node-files';

function localBoard(doc: CanvasDoc = EMPTY_DOC) {
  let current = doc;
  return {
    current: () => current,
    commit: (next: CanvasDoc) => void (current = next),
  };
}

function services(chosen: string | string[] | null = null) {
  const uploaded: { name: string; type: string; localPath?: string }[] = [];
  const typed: string[] = [];
  const made: LocalServices = {
    upload: vi.fn(async (file: File, localPath?: string) => {
      uploaded.push({ name: file.name, type: file.type, ...(localPath ? { localPath } : {}) });
      return `up-${uploaded.length}`;
    }),
    contentUrl: vi.fn(async (id: string) => `https://files.test/${id}`),
    objectUrl: (file) => {
      typed.push(file.type);
      return `blob:olvy/${typed.length}`;
    },
    release: () => {},
    ratioOf: async () => 2,
    clock: new ManualClock(),
    openDialog: vi.fn(async () => chosen),
    readFile: vi.fn(async () => new Uint8Array([1, 2, 3])),
  };
  return { made, uploaded, typed };
}

const fileNode = (items: FileItem[] = []) => ({ ...makeNode('file', 0, 0, 'f'), items });
const item = (id: string): FileItem => ({ id, source: 'upload', name: `${id}.txt` });

afterEach(() => vi.restoreAllMocks());

describe('the media picker', () => {
  it('uploads the chosen picture with its path and places it 200 units into the view, typed by its extension', async () => {
    const board = localBoard();
    const { made, uploaded, typed } = services('/pics/photo.JPG');
    await pickMedia({ x: 250, y: 200 }, board, made);
    expect(made.openDialog).toHaveBeenCalledWith({
      multiple: false,
      filters: [
        { name: 'Images', extensions: ['png', 'jpg', 'jpeg', 'gif', 'webp', 'svg'] },
        { name: 'Videos', extensions: ['mp4', 'webm', 'mov'] },
      ],
    });
    expect(uploaded).toEqual([{ name: 'photo.JPG', type: 'image/jpeg', localPath: '/pics/photo.JPG' }]);
    expect(typed).toEqual(['image/jpeg']);
    expect(board.current().nodes).toEqual([
      expect.objectContaining({
        type: 'media',
        x: 250,
        y: 200,
        height: 232,
        url: 'blob:olvy/1',
        file_ref: 'up-1',
        mediaMode: 'image',
      }),
    ]);
  });

  it.each([
    ['a cancelled dialog', null],
    ['a file of another kind', '/docs/report.pdf'],
  ])('does nothing for %s', async (_label, chosen) => {
    const board = localBoard();
    const { made } = services(chosen);
    await pickMedia({ x: 0, y: 0 }, board, made);
    expect(made.readFile).not.toHaveBeenCalled();
    expect(made.upload).not.toHaveBeenCalled();
    expect(board.current().nodes).toEqual([]);
  });

  it('logs a failed upload and adds nothing', async () => {
    const board = localBoard();
    const { made } = services('/pics/clip.mov');
    vi.mocked(made.upload).mockRejectedValueOnce(new Error('413'));
    const logged = vi.spyOn(console, 'error').mockImplementation(() => {});
    await pickMedia({ x: 0, y: 0 }, board, made);
    expect(logged).toHaveBeenCalledWith('[canvas] Media upload failed:', expect.any(Error));
    expect(board.current().nodes).toEqual([]);
  });
});

describe('files dropped from the desktop', () => {
  it('makes a node for each path 20 units apart, skipping one that cannot be read', async () => {
    const board = localBoard();
    const { made, uploaded } = services();
    vi.mocked(made.readFile).mockImplementation(async (path) => {
      if (path.startsWith('/etc')) throw new Error('That path is outside the folders you allowed.');
      return new Uint8Array([1]);
    });
    const logged = vi.spyOn(console, 'error').mockImplementation(() => {});
    await dropPathsOnBoard(['/home/u/README', '/etc/shadow', '/home/u/'], { x: 10, y: 10 }, board, made);
    expect(logged).toHaveBeenCalledTimes(1);
    expect(uploaded.map((u) => [u.name, u.localPath])).toEqual([
      ['README', '/home/u/README'],
      ['file', '/home/u/'],
    ]);
    expect(
      board.current().nodes.map(({ type, x, title, file_path, items }) => ({ type, x, title, file_path, items })),
    ).toEqual([
      {
        type: 'file',
        x: 10,
        title: 'README',
        file_path: '/home/u/README',
        items: [expect.objectContaining({ source: 'upload', name: 'README', file_path: '/home/u/README' })],
      },
      {
        type: 'file',
        x: 50,
        title: 'file',
        file_path: '/home/u/',
        items: [expect.objectContaining({ name: 'file', file_path: '/home/u/' })],
      },
    ]);
  });
});

describe("a file node's list", () => {
  it('puts every file of one drop at the same index, so the second lands above the first, and grows the node', async () => {
    // An empty node resized down to its least height.
    const board = localBoard({ nodes: [{ ...fileNode(), height: 100 }], edges: [] });
    const { made } = services();
    vi.mocked(made.contentUrl).mockRejectedValueOnce(new Error('404'));
    const files = [new File(['a'], 'a.txt', { type: 'text/plain' }), new File(['b'], 'b.png', { type: 'image/png' })];
    await dropFilesOnNode(files, 'f', 0, board, made);
    const node = board.current().nodes[0]!;
    expect(node.items!.map(({ name, mime_type, url }) => ({ name, mime_type, url }))).toEqual([
      { name: 'b.png', mime_type: 'image/png', url: 'https://files.test/up-2' },
      { name: 'a.txt', mime_type: 'text/plain', url: '' },
    ]);
    expect(node.height).toBe(154);
  });

  it('logs a file whose upload fails and goes on with the next', async () => {
    const board = localBoard({ nodes: [fileNode([item('x')])], edges: [] });
    const { made } = services();
    vi.mocked(made.upload).mockRejectedValueOnce(new Error('500'));
    const logged = vi.spyOn(console, 'error').mockImplementation(() => {});
    await dropFilesOnNode([new File(['a'], 'a.txt'), new File(['b'], 'b.txt')], 'f', 5, board, made);
    expect(logged).toHaveBeenCalledWith('[canvas] File upload to node failed:', expect.any(Error));
    expect(board.current().nodes[0]!.items!.map((i) => i.name)).toEqual(['x.txt', 'b.txt']);
  });

  it('"Upload" appends the chosen files with their paths, typing pictures and videos, and skips one that fails', async () => {
    const board = localBoard({ nodes: [fileNode([item('x')])], edges: [] });
    const { made } = services(['/a/notes.md', '/a/lost.pdf', '/a/bow.png']);
    vi.mocked(made.upload).mockImplementation(async (file) => {
      if (file.name === 'lost.pdf') throw new Error('413');
      return 'up';
    });
    const logged = vi.spyOn(console, 'error').mockImplementation(() => {});
    await uploadIntoNode('f', board, made);
    expect(vi.mocked(made.openDialog).mock.calls[0]![0]).toEqual({
      multiple: true,
      filters: [
        { name: 'Images', extensions: ['png', 'jpg', 'jpeg', 'gif', 'webp', 'svg'] },
        { name: 'Videos', extensions: ['mp4', 'webm', 'mov'] },
        { name: 'Documents', extensions: ['pdf', 'doc', 'docx', 'txt', 'md', 'csv', 'xlsx'] },
        { name: 'All Files', extensions: ['*'] },
      ],
    });
    expect(logged).toHaveBeenCalledWith('[canvas] File node upload failed:', expect.any(Error));
    const node = board.current().nodes[0]!;
    expect(node.items!.slice(1)).toEqual([
      {
        id: expect.stringMatching(/^item-\d+-[0-9a-z]{4}$/),
        source: 'upload',
        name: 'notes.md',
        file_path: '/a/notes.md',
      },
      {
        id: expect.any(String),
        source: 'upload',
        name: 'bow.png',
        file_path: '/a/bow.png',
        mime_type: 'image/png',
      },
    ]);
    // 32 + 33 × 3 + 12 + 44, past the default 180.
    expect(node.height).toBe(187);
  });

  it.each([
    [
      'a knowledge entry',
      { knowledge_entry_id: 'k1', name: 'Plan', source: 'knowledge' },
      { source: 'knowledge', name: 'Plan', knowledge_entry_id: 'k1' },
    ],
    [
      'an uploaded file',
      { file_id: 'u1', name: 'a.png', mime_type: 'image/png', size_bytes: 3, source: 'uploaded' },
      { source: 'upload', name: 'a.png', mime_type: 'image/png' },
    ],
  ])('"Insert" takes %s as an item', (_label, picked, expected) => {
    expect(pickedFileItem(picked)).toEqual({ id: expect.any(String), ...expected });
  });
});

describe('reordering and the insertion index', () => {
  const rows = [
    { top: 0, height: 33 },
    { top: 33, height: 33 },
    { top: 66, height: 33 },
  ];

  it.each([
    [-5, 0],
    [16, 0],
    [17, 1],
    [60, 2],
    [90, 3],
  ])('a pointer at %i goes before row %i', (y, index) => {
    expect(indexAt(rows, y)).toBe(index);
  });

  it.each([
    ['down one place (target after the start is one less)', 0, 2, ['b', 'a', 'c']],
    ['to the end', 0, 3, ['b', 'c', 'a']],
    ['up to the top', 2, 0, ['c', 'a', 'b']],
    ['onto itself', 1, 2, ['a', 'b', 'c']],
  ])('moves an item %s', (_label, from, target, order) => {
    const doc = { nodes: [fileNode([item('a'), item('b'), item('c')])], edges: [] };
    const moved = moveItem(doc, 'f', from, target);
    expect(moved.nodes[0]!.items!.map((i) => i.id)).toEqual(order);
    if (order.join() === 'a,b,c') expect(moved).toBe(doc);
  });

  it('puts items at the end when the index lies outside the list, never shrinking the node', () => {
    const tall = { ...fileNode([item('a')]), height: 400 };
    const doc = insertItems({ nodes: [tall], edges: [] }, 'f', 7, [item('b')]);
    expect(doc.nodes[0]!.items!.map((i) => i.id)).toEqual(['a', 'b']);
    expect(doc.nodes[0]!.height).toBe(400);
  });
});
