// The sidebar's state: its lists, what is open, selected, being renamed or
// confirmed, its width, the running upload, and the actions on them.
import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import { systemClock, type Clock } from '../../../lib/clock';
import { eventTitleChange, KE_TITLE_CHANGED_EVENT } from '../../../lib/page/knowledge-events';
import { pageStorage, type KeyValueStorage } from '../../../lib/page/page-storage';
import { useSwarmStore } from '../../../stores/swarm-store';
import { inDesktopShell, reconcileKnowledge } from '../api/host';
import type { Folder } from '../api/records';
import { sidebarActions } from './sidebar-actions';
import { clampWidth, storedWidth, storeWidth } from './sidebar-width';
import { downloadDocument, downloadFolder, uploadChosenFiles, uploadPickedFiles } from './transfers';
import { useDrag } from './use-drag';
import { useSidebarLists } from './use-sidebar-lists';

export type Section = 'folders' | 'unfiled' | 'uploads' | 'shared';
export type Confirming =
  | { readonly kind: 'entry'; readonly id: string; readonly name: string }
  | { readonly kind: 'upload'; readonly id: string; readonly name: string }
  | { readonly kind: 'folder'; readonly id: string; readonly name: string };
export interface MenuAt {
  readonly kind: 'entry' | 'folder';
  readonly id: string;
  readonly x: number;
  readonly y: number;
}

export interface SidebarOptions {
  readonly onSelect: (id: string) => void;
  readonly clock?: Clock;
  readonly storage?: KeyValueStorage;
}

export function useSidebar({ onSelect, clock = systemClock, storage = pageStorage }: SidebarOptions) {
  const lists = useSidebarLists();
  const { editTree, reloadUploads } = lists;
  const [search, setSearch] = useState('');
  const [expanded, setExpanded] = useState<ReadonlySet<string>>(new Set());
  const [sections, setSections] = useState<Readonly<Record<Section, boolean>>>({
    folders: true,
    unfiled: true,
    uploads: true,
    shared: false,
  });
  const [selected, setSelected] = useState<string | null>(null);
  const [renaming, setRenaming] = useState<{ kind: 'entry' | 'folder'; id: string } | null>(null);
  const [confirming, setConfirming] = useState<Confirming | null>(null);
  const [menu, setMenu] = useState<MenuAt | null>(null);
  const [uploading, setUploading] = useState(false);
  const [width, setWidth] = useState(() => storedWidth(storage));

  // The workspace's knowledge files are repaired once per mount.
  const reconciled = useRef(false);
  useEffect(() => {
    if (reconciled.current || !inDesktopShell()) return;
    reconciled.current = true;
    void reconcileKnowledge();
  }, []);

  useEffect(() => {
    const onTitle = (event: Event) => {
      const change = eventTitleChange(event);
      if (!change) return;
      editTree((tree) => ({
        ...tree,
        entries: tree.entries.map((e) => (e.id === change.id ? { ...e, title: change.title } : e)),
      }));
    };
    window.addEventListener(KE_TITLE_CHANGED_EVENT, onTitle);
    return () => window.removeEventListener(KE_TITLE_CHANGED_EVENT, onTitle);
  }, [editTree]);

  const select = useCallback(
    (id: string) => {
      setSelected(id);
      onSelect(id);
    },
    [onSelect],
  );
  const expand = useCallback((id: string) => setExpanded((open) => new Set([...open, id])), []);
  const toggleFolder = (id: string) =>
    setExpanded((open) => {
      const next = new Set(open);
      if (!next.delete(id)) next.add(id);
      return next;
    });
  const toggleSection = (section: Section) => setSections((open) => ({ ...open, [section]: !open[section] }));

  const actions = useMemo(
    () => sidebarActions(lists, { select, rename: setRenaming, expand }),
    [lists, select, expand],
  );
  const { drag, start } = useDrag({ onDrop: (subject, spot) => void actions.drop(subject, spot), clock });

  const afterUpload = async () => {
    await reloadUploads();
    useSwarmStore.getState().invalidateKnowledgeGraph();
  };
  const runUpload = async (upload: () => Promise<number>) => {
    setUploading(true);
    try {
      await upload();
    } catch (error) {
      console.error('Upload failed:', error);
    } finally {
      setUploading(false);
      await afterUpload();
    }
  };

  const resize = (next: number) => setWidth(clampWidth(next));
  const keepWidth = (next: number) => storeWidth(storage, next);

  const download = {
    document: (id: string) => downloadDocument(id).catch((error: unknown) => console.error('Download failed:', error)),
    folder: (folder: Folder) =>
      downloadFolder(folder, lists.entries, lists.uploads).catch((error: unknown) =>
        console.error('Download failed:', error),
      ),
  };

  return {
    lists,
    search,
    setSearch,
    expanded,
    toggleFolder,
    sections,
    toggleSection,
    selected,
    select,
    renaming,
    setRenaming,
    confirming,
    setConfirming,
    menu,
    setMenu,
    uploading,
    uploadPicked: () => runUpload(uploadPickedFiles),
    uploadChosen: (files: readonly File[]) => runUpload(() => uploadChosenFiles(files)),
    width,
    resize,
    keepWidth,
    actions,
    download,
    drag,
    startDrag: start,
    desktop: inDesktopShell(),
  };
}

export type SidebarModel = ReturnType<typeof useSidebar>;
