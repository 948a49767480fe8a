// @vitest-environment node
import { describe, expect, it } from 'vitest';
import {
  buildFileTree,
  filterTree,
  folderList,
  formatSize,
  isInside,
  middleEllipsis,
  pageSize,
  sourceLabel,
  type EntryRecord,
  type FileRecord,
  type FolderNode,
  type FolderRecord,
  type TreeNode,
} from './tree';

const folder = (id: string, parent: string | null = null, extra: Partial<FolderRecord> = {}): FolderRecord => ({
  id,
  name: id,
  color: '#123456',
  parent_folder_id: parent,
  sort_order: null,
  ...extra,
});
const file = (id: string, folderId: string | null, extra: Partial<FileRecord> = {}): FileRecord => ({
  id,
  name: `${id}.pdf`,
  mime_type: null,
  size_bytes: 10,
  created_at: '2026-01-01T00:00:00Z',
  source: null,
  knowledge_folder_id: folderId,
  sort_order: null,
  ...extra,
});
const entry = (id: string, folderId: string | null, extra: Partial<EntryRecord> = {}): EntryRecord => ({
  id,
  title: id,
  word_count: 3,
  created_at: '2026-01-01T00:00:00Z',
  updated_at: null,
  folder_id: folderId,
  entry_type: 'note',
  archived: false,
  sort_order: null,
  ...extra,
});

const ids = (nodes: readonly TreeNode[]) => nodes.map((node) => node.id);
const child = (nodes: readonly TreeNode[], id: string) => nodes.find((node) => node.id === id) as FolderNode;

describe('buildFileTree', () => {
  it('files what lost its folder at the top: folders as top folders, items in their category', () => {
    const tree = buildFileTree(
      [folder('kept'), folder('orphan', 'deleted')],
      [file('photo', 'deleted', { mime_type: 'image/png' }), file('song', null, { name: 'a.mp3' })],
      [entry('note', 'deleted'), entry('inside', 'kept')],
      'name',
    );
    expect(ids(tree)).toEqual(['kept', 'orphan', 'cat:document', 'cat:image', 'cat:audio']);
    expect(tree.map((node) => node.name).slice(2)).toEqual(['Documents', 'Images', 'Audio']);
    expect(ids(child(tree, 'cat:image').children)).toEqual(['photo']);
    expect(child(tree, 'kept').fileCount).toBe(1);
  });

  it('leaves out canvas boards and archived entries and names untitled ones', () => {
    const tree = buildFileTree(
      [],
      [],
      [
        entry('board', null, { entry_type: 'canvas' }),
        entry('old', null, { archived: true }),
        entry('x', null, { title: ' ' }),
      ],
      'newest',
    );
    expect(child(tree, 'cat:document').children.map((node) => node.name)).toEqual(['Untitled']);
  });

  it('sorts subfolders before items, by name ignoring case and accents, or by order then newest', () => {
    const folders = [
      folder('root'),
      folder('b', 'root', { name: 'notes', sort_order: 1 }),
      folder('a', 'root', { name: 'Éclair' }),
      folder('c', 'root', { name: 'Notes', sort_order: 2 }),
    ];
    const files = [
      file('older', 'root', { name: 'z.pdf', created_at: '2026-01-01T00:00:00Z' }),
      file('newer', 'root', { name: 'y.pdf', created_at: '2026-02-01T00:00:00Z' }),
      file('first', 'root', { name: 'x.pdf', sort_order: 0 }),
    ];
    const byName = child(buildFileTree(folders, files, [], 'name'), 'root').children;
    expect(byName.map((node) => node.name)).toEqual(['Éclair', 'notes', 'Notes', 'x.pdf', 'y.pdf', 'z.pdf']);
    const newest = child(buildFileTree(folders, files, [], 'newest'), 'root').children;
    expect(ids(newest)).toEqual(['b', 'c', 'a', 'first', 'newer', 'older']);
    expect(child(buildFileTree(folders, files, [], 'newest'), 'root').fileCount).toBe(3);
  });

  it.each([
    ['a two-folder loop', [folder('a', 'b'), folder('b', 'a')], ['a']],
    ['a folder of its own', [folder('self', 'self')], ['self']],
  ])('ends for %s and still shows its folders', (_, folders, top) => {
    const tree = buildFileTree(folders, [file('f', top[0] ?? '')], [], 'name');
    expect(ids(tree)).toEqual(top);
    expect(child(tree, top[0] ?? '').fileCount).toBe(1);
  });
});

describe('filterTree and folderList', () => {
  const tree = buildFileTree(
    [folder('root'), folder('sub', 'root'), folder('empty')],
    [
      file('plan', 'sub', { name: 'Plan.pdf' }),
      file('other', 'root', { name: 'x.pdf' }),
      file('loose', null, { name: 'plan b.pdf' }),
    ],
    [],
    'name',
  );

  it('keeps matching items and the folders holding them, recounted', () => {
    const found = filterTree(tree, '  PLAN ');
    expect(ids(found)).toEqual(['root', 'cat:document']);
    expect(child(found, 'root').fileCount).toBe(1);
    expect(ids(child(child(found, 'root').children, 'sub').children)).toEqual(['plan']);
    expect(filterTree(tree, ' ')).toEqual(tree);
  });

  it('lists real folders depth first without the category folders', () => {
    expect(folderList(tree).map(({ id, depth }) => [id, depth])).toEqual([
      ['empty', 0],
      ['root', 0],
      ['sub', 1],
    ]);
  });
});

describe('isInside', () => {
  const folders = [folder('a'), folder('b', 'a'), folder('c', 'b'), folder('x', 'y'), folder('y', 'x')];
  it.each([
    ['c', 'a', true],
    ['c', 'c', true],
    ['a', 'c', false],
    ['x', 'a', false],
    ['x', 'y', true],
  ])('%s inside %s: %s', (id, ancestor, expected) => {
    expect(isInside(folders, id, ancestor)).toBe(expected);
  });
});

describe('text helpers', () => {
  const forty = 'abcdefghijklmnopqrstuvwxyz0123456789ABCD';
  it.each([
    [forty, 30, forty.slice(0, 17) + '…' + forty.slice(-12)],
    [forty, 7, forty],
    ['short', 30, 'short'],
    [forty, 12, forty.slice(0, 6) + '…' + forty.slice(-5)],
  ])('middleEllipsis(%s, %i)', (name, n, expected) => {
    expect(middleEllipsis(name, n)).toBe(expected);
  });

  it.each([
    [1023, '1023 B'],
    [1536, '2 KB'],
    [1_572_864, '1.5 MB'],
  ])('formatSize(%i) is %s', (bytes, expected) => {
    expect(formatSize(bytes)).toBe(expected);
  });

  it.each([
    [500, 300, 4],
    [1000, 100, 22],
  ])('a window %i tall with the explorer at %i pages %i rows', (height, top, rows) => {
    expect(pageSize(height, top)).toBe(rows);
  });

  it.each([
    ['agent_generated', 'Made by a companion'],
    ['toString', 'File'],
    ['zip', 'File'],
  ])('the source %s reads %s', (source, label) => {
    expect(sourceLabel(source)).toBe(label);
  });
});
