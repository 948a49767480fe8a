// Disk to cloud: the user's own edit of a knowledge file updates, creates or
// deletes its cloud entry. The host does not report its own writes, so what
// arrives here is the user's.
import {
  getKeIdByPath,
  readKeFromDisk,
  writeKeToDisk,
  type KeFile,
  type KeFileChange,
} from '../native/knowledge-files';
import { findOrCreateFolders } from './folders';
import { createEntry, deleteEntry, textList, updateEntry } from './records';

export const CREATE_FAILED_LOG = '[disk→app] Failed to create KE from file:';

/** A file without an id becomes a new entry, and the file gets the new id in its front matter. */
async function createFromFile(file: KeFile) {
  const tags = textList(file.tags);
  const folderId = await findOrCreateFolders(file.folder_path);
  const made = await createEntry({ title: file.title, content: file.content, tags, folder_id: folderId });
  const id = made?.id;
  if (typeof id !== 'string' || id === '') return;
  const frontMatter = {
    id,
    tags,
    pinned: file.pinned === true,
    created_by: typeof file.created_by === 'string' && file.created_by !== '' ? file.created_by : 'User',
    wikilinks: textList(made?.wikilinks),
  };
  await writeKeToDisk(file.title, file.content, file.folder_path, JSON.stringify(frontMatter));
}

async function fileWritten(absPath: string) {
  const file = await readKeFromDisk(absPath);
  if (typeof file.id === 'string' && file.id !== '') {
    // Only the text and the title (the file's name) go back; front-matter edits stay on disk.
    await updateEntry(file.id, file.content, file.title);
    return;
  }
  try {
    await createFromFile(file);
  } catch (error) {
    console.error(CREATE_FAILED_LOG, error);
  }
}

async function fileRemoved(absPath: string) {
  const id = await getKeIdByPath(absPath);
  if (typeof id === 'string' && id !== '') await deleteEntry(id);
}

/** `ke_file_changed`: Markdown files only. */
export async function handleDiskChange(change: KeFileChange): Promise<void> {
  if (typeof change.path !== 'string' || !change.path.endsWith('.md') || typeof change.abs_path !== 'string') return;
  if (change.action === 'created' || change.action === 'modified') await fileWritten(change.abs_path);
  else if (change.action === 'removed') await fileRemoved(change.abs_path);
}
