import { describe, expect, it, vi, beforeEach } from 'vitest';
import { changesOf, playViewsCloud, type ViewsCloud } from '../../../test/knowledge-views';
import { useNotificationStore } from '../../../stores/notification-store';
import { toEntry, toFolder, toUpload, type Entry, type Folder, type Upload } from '../api/records';
import type { Tree } from '../api/tree';
import { sidebarActions } from './sidebar-actions';
import type { SidebarLists } from './use-sidebar-lists';

function listsOf(cloud: ViewsCloud): SidebarLists & { tree: Tree; uploadsNow: readonly Upload[] } {
  const tree: Tree = {
    entries: cloud.entries.map(toEntry).filter(Boolean) as Entry[],
    folders: cloud.folders.map(toFolder).filter(Boolean) as Folder[],
  };
  const uploadsNow: readonly Upload[] = cloud.uploads.map(toUpload).filter(Boolean) as Upload[];
  const lists = {
    tree,
    uploadsNow,
    get entries() {
      return lists.tree.entries;
    },
    get folders() {
      return lists.tree.folders;
    },
    get uploads() {
      return lists.uploadsNow;
    },
    worlds: { partnersByFolder: {}, shared: [] },
    loaded: true,
    editTree: (change: (tree: Tree) => Tree) => void (lists.tree = change(lists.tree)),
    editUploads: (change: (uploads: readonly Upload[]) => readonly Upload[]) =>
      void (lists.uploadsNow = change(lists.uploadsNow)),
    reloadTree: async () => {},
    reloadUploads: async () => {},
  };
  return lists;
}

const ui = { select: vi.fn(), rename: vi.fn(), expand: vi.fn() };
const notices = () => useNotificationStore.getState().notifications.map((n) => [n.type, n.agentName, n.summary]);

let cloud: ViewsCloud;
beforeEach(() => {
  vi.clearAllMocks();
  cloud = playViewsCloud({
    folders: [
      { id: 'A', name: 'A', parent_folder_id: null, sort_order: 0 },
      { id: 'B', name: 'B', parent_folder_id: 'A' },
      { id: 'D', name: 'D', parent_folder_id: null, sort_order: 1 },
    ],
    entries: [
      { id: 'e1', title: 'One', folder_id: 'A', sort_order: 0 },
      { id: 'loose', title: 'Loose', folder_id: null },
    ],
    uploads: [
      { id: 'u1', name: 'in-a.pdf', knowledge_folder_id: 'A', sort_order: 1 },
      { id: 'u2', name: 'loose.png', knowledge_folder_id: null },
    ],
  });
});

describe('folder drops', () => {
  it('refuses a folder dropped into its own sub-folder, asking nothing of the cloud', async () => {
    const actions = sidebarActions(listsOf(cloud), ui);
    await actions.drop({ kind: 'folder', id: 'A', label: 'A' }, { kind: 'folder', id: 'B', band: 'into' });
    expect(notices()).toEqual([['failure', 'Knowledge', "Can't move a folder into its own subfolder."]]);
    expect(changesOf(cloud)).toEqual([]);
  });

  it('moves then orders a folder placed beside another, and expands a folder dropped into', async () => {
    const lists = listsOf(cloud);
    const actions = sidebarActions(lists, ui);
    await actions.drop({ kind: 'folder', id: 'B', label: 'B' }, { kind: 'folder', id: 'D', band: 'before' });
    expect(changesOf(cloud).map((r) => [r.method, r.path, r.body])).toEqual([
      ['PATCH', '/knowledge/folders/B', { parent_folder_id: null }],
      ['POST', '/knowledge/folders/reorder', { folder_ids: ['A', 'B', 'D'] }],
    ]);
    expect(lists.folders.find((f) => f.id === 'B')).toMatchObject({ parent_folder_id: null, sort_order: 1 });
    await actions.drop({ kind: 'folder', id: 'D', label: 'D' }, { kind: 'folder', id: 'A', band: 'into' });
    expect(ui.expand).toHaveBeenCalledWith('A');
  });

  it.each([
    ['the move', 'PATCH /knowledge/folders/B', undefined, "Couldn't move folder."],
    ['the order', 'POST /knowledge/folders/reorder', undefined, "Couldn't reorder folder."],
    ['the move, with the cloud’s reason', 'PATCH /knowledge/folders/B', 'Too deep.', 'Too deep.'],
  ])('names a failure of %s', async (_label, call, detail, text) => {
    cloud.failing.set(call, { status: 400, detail });
    await sidebarActions(listsOf(cloud), ui).drop(
      { kind: 'folder', id: 'B', label: 'B' },
      { kind: 'folder', id: 'D', band: 'after' },
    );
    expect(notices()).toEqual([['failure', 'Knowledge', text]]);
  });
});

describe('entry and upload drops', () => {
  it('files an unfiled entry beside another with a bare id list, then sends the order', async () => {
    const lists = listsOf(cloud);
    await sidebarActions(lists, ui).drop(
      { kind: 'entry', id: 'loose', label: 'Loose' },
      { kind: 'upload', id: 'u1', band: 'before' },
    );
    expect(changesOf(cloud).map((r) => [r.method, r.path, r.body])).toEqual([
      ['POST', '/knowledge/folders/A/move-entries', ['loose']],
      ['POST', '/knowledge/reorder', { entry_ids: ['e1', 'loose'] }],
      ['PATCH', '/files/u1', { sort_order: 2 }],
    ]);
    expect(lists.entries.find((e) => e.id === 'loose')?.folder_id).toBe('A');
  });

  it('takes an upload dropped on no row out of its folder, and leaves a loose one alone', async () => {
    const lists = listsOf(cloud);
    const actions = sidebarActions(lists, ui);
    await actions.drop({ kind: 'upload', id: 'u2', label: 'loose.png' }, null);
    await actions.drop({ kind: 'entry', id: 'e1', label: 'One' }, null);
    expect(changesOf(cloud)).toEqual([]);
    await actions.drop({ kind: 'upload', id: 'u1', label: 'in-a.pdf' }, null);
    expect(changesOf(cloud).map((r) => [r.path, r.body])).toEqual([['/files/u1/move-to-folder', { folder_id: null }]]);
    expect(lists.uploads.find((u) => u.id === 'u1')?.knowledge_folder_id).toBeNull();
  });

  it.each([
    [
      'an entry that cannot move',
      { kind: 'entry' as const, id: 'loose', label: 'Loose' },
      'POST /knowledge/folders/D/move-entries',
      "Couldn't move that item. It's still where it was — try again.",
    ],
    [
      'an upload that cannot move',
      { kind: 'upload' as const, id: 'u2', label: 'loose.png' },
      'POST /files/u2/move-to-folder',
      "Couldn't move that file. It's still where it was — try again.",
    ],
  ])('names %s onto a folder row', async (_label, subject, call, text) => {
    cloud.failing.set(call, { status: 500 });
    await sidebarActions(listsOf(cloud), ui).drop(subject, { kind: 'folder', id: 'D', band: 'into' });
    expect(notices()).toEqual([['failure', 'Knowledge', text]]);
  });

  it('names a failed order', async () => {
    cloud.failing.set('POST /knowledge/reorder', { status: 500 });
    await sidebarActions(listsOf(cloud), ui).drop(
      { kind: 'entry', id: 'e1', label: 'One' },
      { kind: 'upload', id: 'u1', band: 'after' },
    );
    expect(notices()).toEqual([
      ['failure', 'Knowledge', "Couldn't save the new order. It may reset next time — try again."],
    ]);
  });
});

describe('renames and creation', () => {
  it.each([
    ['a 409 gives the cloud’s reason', 409, 'Name taken.', 'Name taken.'],
    ['another status keeps the sidebar’s sentence', 500, 'Boom.', "Couldn't rename folder."],
  ])('a failed folder rename: %s', async (_label, status, detail, text) => {
    cloud.failing.set('PATCH /knowledge/folders/A', { status, detail });
    await sidebarActions(listsOf(cloud), ui).renameFolder('A', 'Home');
    expect(notices()).toEqual([['failure', 'Knowledge', text]]);
  });

  it('renames a document with a trimmed, changed title and tells other views', async () => {
    const heard = vi.fn();
    window.addEventListener('ke-title-changed', heard);
    const actions = sidebarActions(listsOf(cloud), ui);
    await actions.renameEntry('e1', '  One ');
    await actions.renameEntry('e1', '   ');
    await actions.renameEntry('e1', ' Two ');
    window.removeEventListener('ke-title-changed', heard);
    expect(changesOf(cloud).map((r) => r.body)).toEqual([{ title: 'Two' }]);
    expect(heard.mock.calls.map(([event]) => (event as CustomEvent).detail)).toEqual([{ id: 'e1', title: 'Two' }]);
  });

  it('puts a new document first, selects it and starts renaming it', async () => {
    const lists = listsOf(cloud);
    await sidebarActions(lists, ui).newDocument();
    const made = cloud.entries.at(-1);
    expect(changesOf(cloud)[0]?.body).toEqual({ title: 'Untitled', content: '', entry_type: 'note' });
    expect(lists.entries[0]?.id).toBe(made?.id);
    expect(ui.select).toHaveBeenCalledWith(made?.id);
    expect(ui.rename).toHaveBeenCalledWith({ kind: 'entry', id: made?.id });
  });
});
