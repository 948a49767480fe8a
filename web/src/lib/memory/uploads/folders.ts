// The knowledge folder each file of a batch goes into. The folder list is
// fetched once a batch; each path is walked down from the base folder, reusing
// a folder of the same name in any letter case and making the missing ones.
import { createFolder, fetchFolderList, type KnowledgeFolder } from '../../knowledge-mirror/records';

export type FolderResolver = (path: readonly string[]) => Promise<string | null>;

export function folderResolver(base: string | null): FolderResolver {
  let known: KnowledgeFolder[] | null = null;
  return async (path) => {
    if (path.length === 0) return base;
    // A listing that fails counts as no folders.
    known ??= (await fetchFolderList().catch(() => null)) ?? [];
    let parent = base;
    for (const name of path) {
      const wanted = name.toLowerCase();
      const found = known.find((folder) => folder.parent_folder_id === parent && folder.name.toLowerCase() === wanted);
      if (found) {
        parent = found.id;
        continue;
      }
      const made = await createFolder(name, parent);
      if (!made) throw new Error(`The folder ${name} was not made.`);
      known.push({ ...made, parent_folder_id: parent });
      parent = made.id;
    }
    return parent;
  };
}
