// What the explorer asks of the cloud for each change. Each answers with the
// sentence to show when it failed (the cloud's own `detail` when it gave one)
// or null, and a success asks every knowledge view to read again.
import { api } from '../../lib/cloud/api';
import { ApiError } from '../../lib/cloud/api-error';
import { useSwarmStore } from '../../stores/swarm-store';
import { isInside, type FolderRecord, type TreeNode } from './tree';

export const INSIDE_ITSELF = "A folder can't go inside itself.";

async function run<T>(call: () => Promise<T>, fallback: string): Promise<{ value?: T; notice: string | null }> {
  try {
    const value = await call();
    useSwarmStore.getState().invalidateKnowledgeGraph();
    return { value, notice: null };
  } catch (error) {
    return { notice: error instanceof ApiError && error.detail ? error.detail : fallback };
  }
}

const folderOf = (node: TreeNode): string | null => (node.kind === 'folder' ? node.parentId : node.folderId);

/** Null when the name is blank or unchanged: nothing is sent then. */
export function renameCall(node: TreeNode, name: string): (() => Promise<unknown>) | null {
  const trimmed = name.trim();
  if (trimmed === '' || trimmed === node.name) return null;
  if (node.kind === 'folder') return () => api.knowledge.updateFolder(node.id, { name: trimmed });
  if (node.kind === 'document') return () => api.knowledge.update(node.id, { title: trimmed });
  return () => api.files.update(node.id, { name: trimmed });
}

export async function renameNode(node: TreeNode, name: string): Promise<string | null> {
  const call = renameCall(node, name);
  return call ? (await run(call, "Couldn't rename that.")).notice : null;
}

export async function createFolder(parentId: string | null): Promise<{ id: string | null; notice: string | null }> {
  const answer = await run(
    () => api.knowledge.createFolder({ name: 'New folder', parent_folder_id: parentId }),
    "Couldn't make the folder.",
  );
  const id = (answer.value as { id?: unknown } | undefined)?.id;
  return { id: typeof id === 'string' ? id : null, notice: answer.notice };
}

export async function deleteFolder(id: string): Promise<string | null> {
  return (await run(() => api.knowledge.deleteFolder(id), "Couldn't delete the folder.")).notice;
}

/** Moves a node into a folder (null: the top); nothing is sent when it is already there. */
export async function moveNode(
  node: TreeNode,
  target: string | null,
  folders: readonly FolderRecord[],
): Promise<string | null> {
  if (folderOf(node) === target) return null;
  if (node.kind === 'folder') {
    if (target !== null && isInside(folders, target, node.id)) return INSIDE_ITSELF;
    return (await run(() => api.knowledge.updateFolder(node.id, { parent_folder_id: target }), "Couldn't move that."))
      .notice;
  }
  if (node.kind === 'document') {
    return (await run(() => api.knowledge.update(node.id, { folder_id: target }), "Couldn't move that.")).notice;
  }
  return (await run(() => api.files.moveToFolder(node.id, target), "Couldn't move that.")).notice;
}
