// @vitest-environment node
import { describe, expect, it } from 'vitest';
import type { Entry, Folder, Upload } from '../api/records';
import { toEntry, toFolder, toUpload } from '../api/records';
import { folderBand, itemBand, planFolderDrop, planItemDrop, SELF_NEST_TEXT } from './drop-rules';
import { diskWrite, focusPath, withTag, wordCount } from './entry-rules';
import { documentFileNames, olvyCopyName } from './file-names';
import { entryPick, pickerView, uploadPick } from './picker-rules';
import { storedWidth } from './sidebar-width';
import { folderItems, matchEntries, matchUploads, sortEntries, unfiledEntries } from './tree';

const entry = (fields: Partial<Entry> & { id: string }) => toEntry({ title: fields.id, ...fields }) as Entry;
const folder = (fields: Partial<Folder> & { id: string }) => toFolder({ name: fields.id, ...fields }) as Folder;
const upload = (fields: Partial<Upload> & { id: string }) => toUpload({ name: fields.id, ...fields }) as Upload;
const memory = (stored: string | null) => ({ get: () => stored, set: () => {}, remove: () => {} });

describe('ordering and search', () => {
  it('orders entries by place, unplaced last, then newest first', () => {
    const entries = [
      entry({ id: 'old', updated_at: '2030-01-01' }),
      entry({ id: 'new', updated_at: '2030-02-01' }),
      entry({ id: 'second', sort_order: 1 }),
      entry({ id: 'first', sort_order: 0 }),
    ];
    expect(sortEntries(entries).map((e) => e.id)).toEqual(['first', 'second', 'new', 'old']);
  });

  it("shows a folder's entries and uploads as one list by place", () => {
    const entries = [
      entry({ id: 'e2', folder_id: 'f', sort_order: 2 }),
      entry({ id: 'e0', folder_id: 'f', sort_order: 0 }),
    ];
    const uploads = [
      upload({ id: 'u1', knowledge_folder_id: 'f', sort_order: 1 }),
      upload({ id: 'u9', knowledge_folder_id: 'g' }),
    ];
    expect(folderItems(entries, uploads, 'f').map((i) => (i.kind === 'entry' ? i.entry.id : i.upload.id))).toEqual([
      'e0',
      'u1',
      'e2',
    ]);
  });

  it('counts an entry whose folder is gone as unfiled', () => {
    const entries = [entry({ id: 'a', folder_id: 'gone' }), entry({ id: 'b', folder_id: 'f' }), entry({ id: 'c' })];
    expect(
      unfiledEntries(entries, [folder({ id: 'f' })])
        .map((e) => e.id)
        .sort(),
    ).toEqual(['a', 'c']);
  });

  it.each([
    ['a title, in any case', 'PLAN', ['Plans']],
    ['any tag', 'urg', ['Coffee']],
    ['nothing', 'zzz', []],
    ['an empty search keeps all', '  ', ['Plans', 'Coffee']],
  ])('matches entries by %s', (_label, search, titles) => {
    const entries = [entry({ id: '1', title: 'Plans' }), entry({ id: '2', title: 'Coffee', tags: ['Urgent'] })];
    expect(matchEntries(entries, search).map((e) => e.title)).toEqual(titles);
  });

  it('matches uploads by name without case', () => {
    expect(
      matchUploads([upload({ id: '1', name: 'Report.PDF' }), upload({ id: '2', name: 'x.png' })], 'pdf'),
    ).toHaveLength(1);
  });
});

describe('drops', () => {
  it.each([
    [0.27, 'before'],
    [0.5, 'into'],
    [0.73, 'after'],
  ])('a folder row at %s of its height means %s', (share, band) => {
    expect(folderBand(share * 40, 40)).toBe(band);
  });

  it.each([
    [9, 'before'],
    [11, 'after'],
  ])('an item row at %s of 20 px means %s', (offset, band) => {
    expect(itemBand(offset, 20)).toBe(band);
  });

  const tree = [
    folder({ id: 'A', sort_order: 0 }),
    folder({ id: 'B', parent_folder_id: 'A' }),
    folder({ id: 'C', parent_folder_id: 'B' }),
    folder({ id: 'D', sort_order: 1 }),
    folder({ id: 'E', sort_order: 2 }),
  ];

  it.each([
    ['A into its child B', 'A', { folderId: 'B', band: 'into' as const }, { kind: 'refused', text: SELF_NEST_TEXT }],
    [
      'A into its grandchild C',
      'A',
      { folderId: 'C', band: 'into' as const },
      { kind: 'refused', text: SELF_NEST_TEXT },
    ],
    [
      'A beside its grandchild C',
      'A',
      { folderId: 'C', band: 'after' as const },
      { kind: 'refused', text: SELF_NEST_TEXT },
    ],
    ['A into itself', 'A', { folderId: 'A', band: 'into' as const }, { kind: 'refused', text: SELF_NEST_TEXT }],
    ['D into A', 'D', { folderId: 'A', band: 'into' as const }, { kind: 'move', folderId: 'D', parent: 'A' }],
    [
      'E before A: order only',
      'E',
      { folderId: 'A', band: 'before' as const },
      { kind: 'move', folderId: 'E', order: ['E', 'A', 'D'] },
    ],
    [
      'C after D: new parent and order',
      'C',
      { folderId: 'D', band: 'after' as const },
      { kind: 'move', folderId: 'C', parent: null, order: ['A', 'D', 'C', 'E'] },
    ],
    ['B dropped on no row goes to the top', 'B', null, { kind: 'move', folderId: 'B', parent: null }],
    ['a top folder dropped on no row stays', 'D', null, { kind: 'nothing' }],
    ['B into its own parent changes nothing', 'B', { folderId: 'A', band: 'into' as const }, { kind: 'nothing' }],
  ])('plans %s', (_label, dragged, target, plan) => {
    expect(planFolderDrop(tree, dragged, target)).toEqual(plan);
  });

  const records = {
    folders: [folder({ id: 'F' })],
    entries: [
      entry({ id: 'e1', folder_id: 'F', sort_order: 0 }),
      entry({ id: 'e2', folder_id: 'F', sort_order: 2 }),
      entry({ id: 'loose' }),
    ],
    uploads: [upload({ id: 'u1', knowledge_folder_id: 'F', sort_order: 1 }), upload({ id: 'u2' })],
  };

  it.each([
    [
      'an unfiled entry before e2 moves into F and takes its place',
      { kind: 'entry' as const, id: 'loose' },
      { kind: 'entry' as const, id: 'e2' },
      'before' as const,
      { folderId: 'F', moves: true, entryOrder: ['e1', 'loose', 'e2'], uploadPlaces: [] },
    ],
    [
      'a loose upload after e1 moves in and shifts u1',
      { kind: 'upload' as const, id: 'u2' },
      { kind: 'entry' as const, id: 'e1' },
      'after' as const,
      {
        folderId: 'F',
        moves: true,
        entryOrder: ['e1', 'e2'],
        uploadPlaces: [
          { id: 'u2', sort_order: 1 },
          { id: 'u1', sort_order: 2 },
        ],
      },
    ],
    [
      'e2 before e1 stays in F',
      { kind: 'entry' as const, id: 'e2' },
      { kind: 'entry' as const, id: 'e1' },
      'before' as const,
      { folderId: 'F', moves: false, entryOrder: ['e2', 'e1'], uploadPlaces: [{ id: 'u1', sort_order: 2 }] },
    ],
    [
      'e1 on an unfiled entry leaves F',
      { kind: 'entry' as const, id: 'e1' },
      { kind: 'entry' as const, id: 'loose' },
      'after' as const,
      { folderId: null, moves: true, entryOrder: ['loose', 'e1'], uploadPlaces: [] },
    ],
  ])('plans %s', (_label, dragged, target, band, plan) => {
    expect(planItemDrop(records, dragged, target, band)).toEqual(plan);
  });

  it('plans nothing for an item dropped on itself', () => {
    expect(planItemDrop(records, { kind: 'entry', id: 'e1' }, { kind: 'entry', id: 'e1' }, 'after')).toBeNull();
  });
});

describe('the entry view', () => {
  it.each([
    ['Q3', 'e1', undefined, 'Document: "Q3" (id=e1)'],
    ['Q3', 'e1', 'editing' as const, 'Document: "Q3" — editing (id=e1)'],
    ['', 'e2', 'reading' as const, 'Document: "Untitled" — reading (id=e2)'],
  ])('reports the focus of %j', (title, id, mode, text) => {
    expect(focusPath(title, id, mode)).toBe(text);
  });

  it.each([
    ['', 0],
    ['one', 1],
    ['  two\twords\n\n', 2],
    ['a-b c.d', 2],
  ])('counts %j as %i words', (content, count) => {
    expect(wordCount(content)).toBe(count);
  });

  it.each([
    ['"Urgent" on urgent does nothing', ['urgent'], 'Urgent', null],
    ['" Draft " adds draft', ['urgent'], ' Draft ', ['urgent', 'draft']],
    ['a blank tag does nothing', [], '   ', null],
  ])('tags: %s', (_label, tags, raw, result) => {
    expect(withTag(tags, raw)).toEqual(result);
  });

  it('writes the disk copy under the folder’s whole chain', () => {
    const folders = [folder({ id: 'p', name: 'Projects' }), folder({ id: 'q', name: 'Plans', parent_folder_id: 'p' })];
    const saved = entry({ id: 'e1', title: 'Q3', content: 'Hi', folder_id: 'q', folder_name: 'Plans', tags: ['a'] });
    expect(diskWrite(saved, folders)).toEqual({
      title: 'Q3',
      content: 'Hi',
      folderPath: 'Projects/Plans',
      frontmatterJson: JSON.stringify({ id: 'e1', tags: ['a'], pinned: false, created_by: 'User', wikilinks: [] }),
    });
    expect(diskWrite(saved, []).folderPath).toBe('Plans');
  });
});

describe('downloads and width', () => {
  it.each([
    ['report.pdf', 'report (Olvy).pdf'],
    ['README', 'README (Olvy)'],
    ['archive.tar.gz', 'archive.tar (Olvy).gz'],
    ['.env', '.env (Olvy)'],
  ])('names the copy of %s %s', (name, copy) => {
    expect(olvyCopyName(name)).toBe(copy);
  });

  it('never gives two documents of a folder the same file', () => {
    expect(documentFileNames(['a/b', 'a:b', '', 'A-B'])).toEqual(['a-b.md', 'a-b (2).md', 'Untitled.md', 'A-B (3).md']);
  });

  it.each([
    ['900', 500],
    ['100', 220],
    [null, 260],
    ['wide', 260],
    ['321', 321],
  ])('opens a sidebar stored as %s at %i', (stored, width) => {
    expect(storedWidth(memory(stored))).toBe(width);
  });
});

describe('the content picker', () => {
  it.each([
    [
      'an entry',
      entryPick(entry({ id: 'e1', title: 'Plan' })),
      { knowledge_entry_id: 'e1', name: 'Plan', source: 'knowledge', synced_to_cloud: true },
      'knowledge',
    ],
    [
      'an image',
      uploadPick(upload({ id: 'u1', name: 'p.png', mime_type: 'image/png', size_bytes: 3 })),
      {
        file_id: 'u1',
        name: 'p.png',
        mime_type: 'image/png',
        size_bytes: 3,
        source: 'uploaded',
        synced_to_cloud: true,
      },
      'image',
    ],
    [
      'a PDF',
      uploadPick(upload({ id: 'u2', name: 'r.pdf', mime_type: 'application/pdf' })),
      {
        file_id: 'u2',
        name: 'r.pdf',
        mime_type: 'application/pdf',
        size_bytes: 0,
        source: 'uploaded',
        synced_to_cloud: true,
      },
      'file',
    ],
  ])('hands over %s', (_label, [reference, kind], expected, expectedKind) => {
    expect(reference).toEqual(expected);
    expect(kind).toBe(expectedKind);
  });

  it('groups by folder, hides folders without a match while searching, and says which heading the rest get', () => {
    const folders = [folder({ id: 'f', name: 'Home' }), folder({ id: 'g', name: 'Work' })];
    const entries = [entry({ id: 'a', title: 'Tea', folder_id: 'f' }), entry({ id: 'b', title: 'Toast' })];
    const all = pickerView(entries, folders, [], '');
    expect(all.groups.map((g) => [g.folder.name, g.entries.length])).toEqual([
      ['Home', 1],
      ['Work', 0],
    ]);
    expect(all.looseHeading).toBe('Unfiled');
    expect(pickerView(entries, folders, [], 'tea').groups.map((g) => g.folder.name)).toEqual(['Home']);
    expect(pickerView(entries, [], [], '').looseHeading).toBe('Documents');
    expect(pickerView(entries, folders, [], 'zzz').empty).toBe(true);
  });
});
