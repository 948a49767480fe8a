// What the sidebar does when the user acts: creating, renaming, recolouring,
// deleting, opening uploads, and every kind of drop. Each action updates the
// sidebar's copy from the cloud's answer; a failure shows its notice and
// leaves the copy as it was.
import { announceTitleChange } from '../../../lib/page/knowledge-events';
import { safeLinkHref } from '../../../lib/safe-links';
import { useSwarmStore } from '../../../stores/swarm-store';
import {
  createDocument,
  createFolder,
  deleteEntry,
  deleteFolder,
  fileEntries,
  moveUpload,
  placeUpload,
  removeUpload,
  reorderEntries,
  reorderFolders,
  unfileEntry,
  updateEntry,
  updateFolder,
  uploadAddress,
} from '../api/changes';
import { inDesktopShell, openFileNatively } from '../api/host';
import type { Upload } from '../api/records';
import type { SidebarLists } from './use-sidebar-lists';
import { planFolderDrop, planItemDrop } from './drop-rules';
import {
  MOVE_FILE_FAILED,
  MOVE_FOLDER_FAILED,
  MOVE_ITEM_FAILED,
  notifyFailure,
  ORDER_FAILED,
  RENAME_FOLDER_FAILED,
  REORDER_FOLDER_FAILED,
  UNFILE_FILE_FAILED,
} from './notices';
import type { DragSubject, DropSpot } from './use-drag';

export const NAVIGATE_EVENT = 'olvy-navigate';

export interface SidebarUi {
  select(id: string): void;
  rename(target: { kind: 'entry' | 'folder'; id: string } | null): void;
  expand(folderId: string): void;
}

const invalidateGraph = () => useSwarmStore.getState().invalidateKnowledgeGraph();

export function sidebarActions(lists: SidebarLists, ui: SidebarUi) {
  const { editTree, editUploads } = lists;

  const newDocument = async () => {
    try {
      const entry = await createDocument();
      editTree((tree) => ({ ...tree, entries: [{ ...entry, sort_order: -1 }, ...tree.entries] }));
      ui.select(entry.id);
      ui.rename({ kind: 'entry', id: entry.id });
      invalidateGraph();
    } catch (error) {
      console.error('Failed to create document:', error);
    }
  };

  const newFolder = async () => {
    try {
      const folder = await createFolder();
      editTree((tree) => ({ ...tree, folders: [...tree.folders, folder] }));
      ui.expand(folder.id);
      ui.rename({ kind: 'folder', id: folder.id });
    } catch (error) {
      console.error('Failed to create folder:', error);
    }
  };

  const renameEntry = async (id: string, value: string) => {
    ui.rename(null);
    const title = value.trim();
    const entry = lists.entries.find((each) => each.id === id);
    if (!entry || title === '' || title === entry.title) return;
    try {
      await updateEntry(id, { title });
      editTree((tree) => ({ ...tree, entries: tree.entries.map((e) => (e.id === id ? { ...e, title } : e)) }));
      announceTitleChange({ id, title });
      invalidateGraph();
    } catch (error) {
      console.error('Failed to rename document:', error);
    }
  };

  const renameFolder = async (id: string, value: string) => {
    ui.rename(null);
    const name = value.trim();
    const folder = lists.folders.find((each) => each.id === id);
    if (!folder || name === '' || name === folder.name) return;
    try {
      await updateFolder(id, { name });
      editTree((tree) => ({ ...tree, folders: tree.folders.map((f) => (f.id === id ? { ...f, name } : f)) }));
    } catch (error) {
      notifyFailure(RENAME_FOLDER_FAILED, error, { only: 409 });
    }
  };

  const colorFolder = async (id: string, color: string) => {
    try {
      await updateFolder(id, { color });
      editTree((tree) => ({ ...tree, folders: tree.folders.map((f) => (f.id === id ? { ...f, color } : f)) }));
    } catch (error) {
      console.error('Failed to change folder color:', error);
    }
  };

  const removeDocument = async (id: string) => {
    try {
      await deleteEntry(id);
      editTree((tree) => ({ ...tree, entries: tree.entries.filter((e) => e.id !== id) }));
      invalidateGraph();
    } catch (error) {
      console.error('Failed to delete document:', error);
    }
  };

  const removeFile = async (id: string) => {
    try {
      await removeUpload(id);
      editUploads((uploads) => uploads.filter((u) => u.id !== id));
      invalidateGraph();
    } catch (error) {
      console.error('Failed to remove upload:', error);
    }
  };

  const removeFolder = async (id: string) => {
    try {
      await deleteFolder(id);
      editTree((tree) => ({ ...tree, folders: tree.folders.filter((f) => f.id !== id) }));
      await lists.reloadTree();
    } catch (error) {
      console.error('Failed to delete folder:', error);
    }
  };

  const openUpload = async (upload: Upload) => {
    if (inDesktopShell() && upload.local_path) {
      await openFileNatively(upload.local_path);
      return;
    }
    let href: string | null = null;
    try {
      href = safeLinkHref(await uploadAddress(upload.id));
    } catch {
      href = null;
    }
    if (href !== null) window.open(href, '_blank', 'noopener,noreferrer');
    else window.dispatchEvent(new CustomEvent(NAVIGATE_EVENT, { detail: { nav: `knowledge:${upload.id}` } }));
  };

  const dropFolder = async (id: string, spot: DropSpot | null) => {
    const target = spot?.kind === 'folder' ? { folderId: spot.id, band: spot.band } : null;
    const plan = planFolderDrop(lists.folders, id, target);
    if (plan.kind === 'nothing') return;
    if (plan.kind === 'refused') {
      notifyFailure(plan.text);
      return;
    }
    if (plan.parent !== undefined) {
      try {
        await updateFolder(id, { parent_folder_id: plan.parent });
      } catch (error) {
        notifyFailure(MOVE_FOLDER_FAILED, error);
        return;
      }
      const parent = plan.parent;
      editTree((tree) => ({
        ...tree,
        folders: tree.folders.map((f) => (f.id === id ? { ...f, parent_folder_id: parent } : f)),
      }));
      if (parent !== null && target?.band === 'into') ui.expand(parent);
    }
    if (plan.order) {
      const order = plan.order;
      try {
        await reorderFolders(order);
      } catch (error) {
        notifyFailure(REORDER_FOLDER_FAILED, error);
        return;
      }
      editTree((tree) => ({
        ...tree,
        folders: tree.folders.map((f) => (order.includes(f.id) ? { ...f, sort_order: order.indexOf(f.id) } : f)),
      }));
    }
  };

  const fileInto = async (subject: DragSubject, folderId: string | null) => {
    if (subject.kind === 'entry') {
      if (folderId === null) await unfileEntry(subject.id);
      else await fileEntries(folderId, [subject.id]);
      editTree((tree) => ({
        ...tree,
        entries: tree.entries.map((e) => (e.id === subject.id ? { ...e, folder_id: folderId } : e)),
      }));
    } else {
      await moveUpload(subject.id, folderId);
      editUploads((uploads) => uploads.map((u) => (u.id === subject.id ? { ...u, knowledge_folder_id: folderId } : u)));
    }
  };

  const dropItem = async (subject: DragSubject, spot: DropSpot | null) => {
    const moveFailed = subject.kind === 'entry' ? MOVE_ITEM_FAILED : MOVE_FILE_FAILED;
    if (spot?.kind === 'folder') {
      try {
        await fileInto(subject, spot.id);
        ui.expand(spot.id);
      } catch (error) {
        notifyFailure(moveFailed, error);
      }
      return;
    }
    if (spot === null) {
      const upload = lists.uploads.find((u) => u.id === subject.id);
      if (subject.kind !== 'upload' || !upload || upload.knowledge_folder_id === null) return;
      try {
        await fileInto(subject, null);
      } catch (error) {
        notifyFailure(UNFILE_FILE_FAILED, error);
      }
      return;
    }
    const band = spot.band === 'before' ? 'before' : 'after';
    const kind = subject.kind === 'entry' ? 'entry' : 'upload';
    const target = { kind: spot.kind === 'entry' ? ('entry' as const) : ('upload' as const), id: spot.id };
    const plan = planItemDrop(lists, { kind, id: subject.id }, target, band);
    if (!plan) return;
    if (plan.moves) {
      try {
        await fileInto(subject, plan.folderId);
      } catch (error) {
        notifyFailure(moveFailed, error);
        return;
      }
    }
    try {
      if (plan.entryOrder.length > 0) await reorderEntries(plan.entryOrder);
      for (const place of plan.uploadPlaces) await placeUpload(place.id, place.sort_order);
    } catch (error) {
      notifyFailure(ORDER_FAILED, error);
      return;
    }
    const entryPlaces = new Map(plan.entryOrder.map((id, index) => [id, index]));
    const uploadPlaces = new Map(plan.uploadPlaces.map((place) => [place.id, place.sort_order]));
    editTree((tree) => ({
      ...tree,
      entries: tree.entries.map((e) =>
        entryPlaces.has(e.id) ? { ...e, sort_order: entryPlaces.get(e.id) ?? null } : e,
      ),
    }));
    editUploads((uploads) =>
      uploads.map((u) => (uploadPlaces.has(u.id) ? { ...u, sort_order: uploadPlaces.get(u.id) ?? null } : u)),
    );
  };

  const drop = (subject: DragSubject, spot: DropSpot | null) =>
    subject.kind === 'folder' ? dropFolder(subject.id, spot) : dropItem(subject, spot);

  return {
    newDocument,
    newFolder,
    renameEntry,
    renameFolder,
    colorFolder,
    removeDocument,
    removeFile,
    removeFolder,
    openUpload,
    drop,
  };
}

export type SidebarActions = ReturnType<typeof sidebarActions>;
