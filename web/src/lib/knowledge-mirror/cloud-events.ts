// Cloud to disk: a change the tenant stream reports becomes the matching
// write, move or removal of files. Folder events act on the folder's whole
// chain, found through the folder lists (folders.ts).
import {
  deleteKeById,
  deleteKeFolder,
  deleteSkillFromDisk,
  ensureKeFolder,
  renameKeFolder,
  syncSkillToDisk,
  writeKeToDisk,
} from '../native/knowledge-files';
import { entryWrite, folderPathOf, skillRecordOf } from './derive';
import { deletedFolder, fetchFolders, foldersNamed, keptFolders, renamedFolder } from './folders';
import { fetchEntry, fetchSkillPack, type Fields, type KnowledgeFolder } from './records';

const textField = (payload: Fields, key: string): string | null => {
  const value = payload[key];
  return typeof value === 'string' && value !== '' ? value : null;
};

async function writeEntry(id: string, folders: () => Promise<readonly KnowledgeFolder[]>) {
  const entry = await fetchEntry(id);
  if (!entry) return;
  const write = entryWrite(entry, await folders());
  await writeKeToDisk(write.title, write.content, write.folderPath, write.frontmatterJson);
}

async function writeMoved(ids: readonly string[]) {
  const folders = await fetchFolders();
  for (const id of ids) {
    try {
      await writeEntry(id, async () => folders);
    } catch {
      // One entry that cannot be fetched or written leaves the others to go on.
    }
  }
}

async function folderCreated(name: string) {
  const folders = await fetchFolders();
  for (const folder of foldersNamed(folders, name)) await ensureKeFolder(folderPathOf(folder.id, folders));
}

async function folderRenamed(oldName: string, newName: string) {
  const before = keptFolders();
  const now = await fetchFolders();
  const folder = renamedFolder(before, now, oldName, newName);
  if (!folder) return;
  const newPath = folderPathOf(folder.id, now);
  // The kept chain when the kept list still had the old name; else the old name under today's parents.
  const earlier = before.find((kept) => kept.id === folder.id);
  const parentPath = folderPathOf(folder.parent_folder_id, now);
  const oldPath =
    earlier?.name === oldName
      ? folderPathOf(folder.id, before)
      : parentPath === ''
        ? oldName
        : `${parentPath}/${oldName}`;
  if (oldPath !== newPath) await renameKeFolder(oldPath, newPath);
}

async function folderDeleted(name: string) {
  const before = keptFolders();
  const folder = deletedFolder(before, await fetchFolders(), name);
  if (folder) await deleteKeFolder(folderPathOf(folder.id, before));
}

/** `knowledge_changed`: every action with the fields it needs; anything else does nothing. */
export async function handleKnowledgeChanged(payload: Fields): Promise<void> {
  const entryId = textField(payload, 'entry_id');
  const folderName = textField(payload, 'folder_name');
  switch (payload.action) {
    case 'created':
    case 'updated':
      if (entryId) await writeEntry(entryId, fetchFolders);
      return;
    case 'deleted':
      if (entryId) await deleteKeById(entryId);
      return;
    case 'folder_created':
      if (folderName) await folderCreated(folderName);
      return;
    case 'folder_renamed': {
      const oldName = textField(payload, 'old_name');
      if (oldName && folderName) await folderRenamed(oldName, folderName);
      return;
    }
    case 'folder_deleted':
      if (folderName) await folderDeleted(folderName);
      return;
    case 'entries_moved':
    case 'entry_moved': {
      const listed = Array.isArray(payload.entry_ids) ? payload.entry_ids : [];
      const ids = listed.filter((id): id is string => typeof id === 'string' && id !== '');
      if (ids.length === 0 && entryId) ids.push(entryId);
      if (ids.length > 0) await writeMoved(ids);
      return;
    }
  }
}

/** `skill_packs_changed`: a deleted pack's folder goes; any other change rewrites that pack. */
export async function handleSkillPacksChanged(payload: Fields): Promise<void> {
  if (payload.action === 'deleted') {
    const slug = textField(payload, 'slug');
    if (slug) {
      await deleteSkillFromDisk(slug);
      return;
    }
  }
  const packId = textField(payload, 'skill_pack_id') ?? textField(payload, 'pack_id');
  if (!packId) return;
  const pack = await fetchSkillPack(packId);
  if (pack) await syncSkillToDisk(JSON.stringify(skillRecordOf(pack)));
}
