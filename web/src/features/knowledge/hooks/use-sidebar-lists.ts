// The sidebar's lists: read on mount and again whenever the knowledge graph is
// invalidated; a failed read keeps what was shown. Changes the sidebar makes
// itself are written into its copy at once.
import { useCallback, useEffect, useMemo, useRef } from 'react';
import { useQueryClient } from '@tanstack/react-query';
import { useSwarmStore } from '../../../stores/swarm-store';
import { knowledgeKeys } from '../api/keys';
import type { Entry, Folder, Upload } from '../api/records';
import { useTree, useUploads, type Tree } from '../api/tree';
import { useWorlds, type Worlds } from '../api/worlds';

const NO_ENTRIES: readonly Entry[] = [];
const NO_FOLDERS: readonly Folder[] = [];
const NO_UPLOADS: readonly Upload[] = [];
const NO_WORLDS: Worlds = { partnersByFolder: {}, shared: [] };

export interface SidebarLists {
  readonly entries: readonly Entry[];
  readonly folders: readonly Folder[];
  readonly uploads: readonly Upload[];
  readonly worlds: Worlds;
  readonly loaded: boolean;
  editTree(change: (tree: Tree) => Tree): void;
  editUploads(change: (uploads: readonly Upload[]) => readonly Upload[]): void;
  reloadTree(): Promise<unknown>;
  reloadUploads(): Promise<unknown>;
}

export function useSidebarLists(): SidebarLists {
  const client = useQueryClient();
  const tree = useTree();
  const uploads = useUploads();
  const worlds = useWorlds();
  const version = useSwarmStore((state) => state.knowledgeVersion);
  const seen = useRef(version);
  const reloadTree = useCallback(() => client.refetchQueries({ queryKey: knowledgeKeys.tree }), [client]);
  const reloadUploads = useCallback(() => client.refetchQueries({ queryKey: knowledgeKeys.uploads }), [client]);
  useEffect(() => {
    if (seen.current === version) return;
    seen.current = version;
    void reloadTree();
    void reloadUploads();
    void client.refetchQueries({ queryKey: knowledgeKeys.worlds });
  }, [version, client, reloadTree, reloadUploads]);

  const editTree = useCallback(
    (change: (tree: Tree) => Tree) =>
      client.setQueryData<Tree>(knowledgeKeys.tree, (current) => (current ? change(current) : current)),
    [client],
  );
  const editUploads = useCallback(
    (change: (uploads: readonly Upload[]) => readonly Upload[]) =>
      client.setQueryData<readonly Upload[]>(knowledgeKeys.uploads, (current) => (current ? change(current) : current)),
    [client],
  );
  return useMemo(
    () => ({
      entries: tree.data?.entries ?? NO_ENTRIES,
      folders: tree.data?.folders ?? NO_FOLDERS,
      uploads: uploads.data ?? NO_UPLOADS,
      worlds: worlds.data ?? NO_WORLDS,
      loaded: tree.data !== undefined,
      editTree,
      editUploads,
      reloadTree,
      reloadUploads,
    }),
    [tree.data, uploads.data, worlds.data, editTree, editUploads, reloadTree, reloadUploads],
  );
}
