// @vitest-environment node
// Reading a drop: dropped folders are walked, a drop of plain files is taken as its file list.
import { describe, expect, it, vi } from 'vitest';
import { readDroppedItems } from './drop';

type Tree = { readonly [name: string]: string | Tree };

/** A file-system entry over `tree`; folders hand out their entries one at a time, then an empty batch. */
function entry(name: string, node: string | Tree): FileSystemEntry {
  if (typeof node === 'string') {
    return {
      name,
      isFile: true,
      isDirectory: false,
      file: (done: (file: File) => void, fail: (error: Error) => void) =>
        node === '!unreadable' ? fail(new Error('gone')) : done(new File([node], name)),
    } as unknown as FileSystemEntry;
  }
  return {
    name,
    isFile: false,
    isDirectory: true,
    createReader: () => {
      const left = Object.entries(node).map(([child, value]) => entry(child, value));
      return { readEntries: (done: (batch: FileSystemEntry[]) => void) => done(left.splice(0, 1)) };
    },
  } as unknown as FileSystemEntry;
}

const dropOf = (tree: Tree, files: File[] = []) => ({
  items: Object.entries(tree).map(([name, node]) => ({ webkitGetAsEntry: () => entry(name, node) })),
  files,
});
const listed = async (drop: Parameters<typeof readDroppedItems>[0]) =>
  (await readDroppedItems(drop)).map((pick) => [...pick.path, pick.file.name].join('/'));

describe('readDroppedItems', () => {
  it('walks dropped folders to their files, reading every batch and skipping clutter', async () => {
    const drop = dropOf({
      Trip: { 'a.png': 'a', '.DS_Store': 'x', sub: { 'b.pdf': 'b', '.hidden': { 'c.txt': 'c' } } },
      'loose.txt': 'l',
      __MACOSX: { 'd.txt': 'd' },
    });
    expect(await listed(drop)).toEqual(['Trip/a.png', 'Trip/sub/b.pdf', 'loose.txt']);
  });

  it('skips a file that cannot be read and keeps the rest', async () => {
    vi.spyOn(console, 'warn').mockImplementation(() => {});
    expect(await listed(dropOf({ box: { 'a.txt': '!unreadable', 'b.txt': 'b' } }))).toEqual(['box/b.txt']);
    vi.restoreAllMocks();
  });

  it('takes the plain file list when some item is not a file-system entry', async () => {
    const file = new File(['x'], 'a.txt');
    const drop = {
      items: [{ webkitGetAsEntry: () => entry('a.txt', 'x') }, { webkitGetAsEntry: () => null }],
      files: [file],
    };
    expect(await readDroppedItems(drop)).toEqual([{ file, path: [] }]);
  });

  it('takes the plain file list when the drop has no items', async () => {
    const file = new File(['x'], 'a.txt');
    expect(await readDroppedItems({ files: [file] })).toEqual([{ file, path: [] }]);
  });
});
