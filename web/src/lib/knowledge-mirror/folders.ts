// The cloud's folder list as the mirror last fetched it, and the folder a
// folder event is about. The events name a folder only by its name, so the
// folder is singled out by comparing the kept list with a fresh one; a folder
// that cannot be singled out is left alone.
import { onSessionEnd } from '../session-end';
import { createFolder, fetchFolderList, type KnowledgeFolder } from './records';

let kept: readonly KnowledgeFolder[] = [];
// Another account's folders say nothing about the next one's.
onSessionEnd(() => {
  kept = [];
});

/** The list fetched last (empty before the first fetch). */
export const keptFolders = (): readonly KnowledgeFolder[] => kept;

/** Fetches the folder list and keeps it; fails when the cloud gave none. */
export async function fetchFolders(): Promise<readonly KnowledgeFolder[]> {
  const folders = await fetchFolderList();
  if (folders === null) throw new Error('The cloud sent no folder list.');
  kept = folders;
  return folders;
}

const named = (folders: readonly KnowledgeFolder[], name: string) => folders.filter((folder) => folder.name === name);

/** The renamed folder: the one that was `oldName` and is `newName` now, else the only one named `newName`. */
export function renamedFolder(
  before: readonly KnowledgeFolder[],
  now: readonly KnowledgeFolder[],
  oldName: string,
  newName: string,
): KnowledgeFolder | null {
  const wasOld = new Set(named(before, oldName).map((folder) => folder.id));
  const candidates = named(now, newName);
  const moved = candidates.filter((folder) => wasOld.has(folder.id));
  if (moved.length === 1) return moved[0] ?? null;
  return moved.length === 0 && candidates.length === 1 ? (candidates[0] ?? null) : null;
}

/** The deleted folder: the only one named `name` before that is gone now. */
export function deletedFolder(
  before: readonly KnowledgeFolder[],
  now: readonly KnowledgeFolder[],
  name: string,
): KnowledgeFolder | null {
  const remaining = new Set(now.map((folder) => folder.id));
  const gone = named(before, name).filter((folder) => !remaining.has(folder.id));
  return gone.length === 1 ? (gone[0] ?? null) : null;
}

/** Every folder named `name`. */
export const foldersNamed = named;

/**
 * The id of the folder at `path` ("a/b"), made where missing, outermost
 * first; null for an empty path. Each name is looked for under the folder
 * before it (at the top for the first).
 */
export async function findOrCreateFolders(path: string): Promise<string | null> {
  const names = path.split('/').filter((name) => name !== '');
  if (names.length === 0) return null;
  const folders = [...(await fetchFolders())];
  let current: string | null = null;
  for (const name of names) {
    const parent: string | null = current;
    const found: KnowledgeFolder | undefined = folders.find(
      (folder) => folder.name === name && folder.parent_folder_id === parent,
    );
    if (found) {
      current = found.id;
      continue;
    }
    const made = await createFolder(name, parent);
    if (!made) throw new Error(`The cloud did not make the folder ${name}.`);
    folders.push({ id: made.id, name, parent_folder_id: parent });
    current = made.id;
  }
  kept = folders;
  return current;
}
