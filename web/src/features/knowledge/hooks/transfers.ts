// Downloads and uploads of the sidebar, inside the desktop shell (and, for
// uploads, the browser's own file input). A cancelled dialog ends quietly.
import { fetchEntry } from '../api/entry';
import { uploadAddress, uploadFile } from '../api/changes';
import {
  ensureFolderAtPath,
  exportBytesToPath,
  exportToPath,
  pickFolderPath,
  pickSavePath,
  pickUploadPaths,
  readFile,
} from '../api/host';
import type { Entry, Folder, Upload } from '../api/records';
import { documentFileNames, fileNamer, olvyCopyName, safeSegment } from './file-names';
import { fileNameOf } from '../../../lib/knowledge-mirror/derive';

/** A document to a save dialog's path. */
export async function downloadDocument(id: string): Promise<void> {
  const entry = await fetchEntry(id);
  if (!entry) throw new Error('The document is gone.');
  await exportEntry(entry);
}

/** The entry's content where the user says, named after its title. */
export async function exportEntry(entry: Entry): Promise<void> {
  // The title made fit for a file name: a "/" in it would name a folder.
  const name = fileNameOf(entry.title);
  const grant = await pickSavePath(name);
  if (!grant) return;
  await exportToPath(entry.content, name, grant);
}

async function uploadBytes(upload: Upload): Promise<Uint8Array> {
  const answer = await fetch(await uploadAddress(upload.id));
  if (!answer.ok) throw new Error(`The file answered ${answer.status}.`);
  return new Uint8Array(await answer.arrayBuffer());
}

/**
 * A folder's own documents (those with content) and uploads into a new folder
 * of its name below the one the user picks; its sub-folders are not included.
 * A document that cannot be written ends the download; an upload that cannot
 * be read or written is skipped.
 */
export async function downloadFolder(
  folder: Folder,
  entries: readonly Entry[],
  uploads: readonly Upload[],
  getBytes: (upload: Upload) => Promise<Uint8Array> = uploadBytes,
): Promise<void> {
  const grant = await pickFolderPath();
  if (!grant) return;
  const target = `${grant.path}/${safeSegment(folder.name, 'Folder')}`;
  await ensureFolderAtPath(target, grant.token);
  const name = fileNamer();
  const documents = entries.filter((entry) => entry.folder_id === folder.id && entry.content !== '');
  const names = documentFileNames(
    documents.map((entry) => entry.title),
    name,
  );
  for (const [index, entry] of documents.entries()) {
    const file = names[index] ?? 'Untitled.md';
    await exportToPath(entry.content, file, { path: `${target}/${file}`, token: grant.token });
  }
  for (const upload of uploads.filter((each) => each.knowledge_folder_id === folder.id)) {
    try {
      const bytes = await getBytes(upload);
      await exportBytesToPath(bytes, `${target}/${name(olvyCopyName(safeSegment(upload.name, 'file')))}`, grant.token);
    } catch (error) {
      console.error('Download failed:', error);
    }
  }
}

const lastSegment = (path: string) => path.split(/[\\/]/).filter(Boolean).pop() || 'file';

/** Each file the dialog gives, read and uploaded under its own name; a file that fails is skipped. */
export async function uploadPickedFiles(): Promise<number> {
  const paths = await pickUploadPaths();
  let stored = 0;
  for (const path of paths) {
    try {
      const bytes = await readFile(path);
      await uploadFile(new File([bytes as BlobPart], lastSegment(path)));
      stored++;
    } catch (error) {
      console.error('Upload failed:', error);
    }
  }
  return stored;
}

/** The files of the browser's file input. */
export async function uploadChosenFiles(files: readonly File[]): Promise<number> {
  let stored = 0;
  for (const file of files) {
    try {
      await uploadFile(file);
      stored++;
    } catch (error) {
      console.error('Upload failed:', error);
    }
  }
  return stored;
}
