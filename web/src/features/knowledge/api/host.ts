// What the knowledge views ask of the desktop shell. Outside it every one of
// these either does nothing or is never called (the views hide the actions).
import { isDesktopShell } from '../../../lib/native/native-call';
import { writeKeToDisk } from '../../../lib/native/knowledge-files';
import { readFile } from '../../../lib/native/local-fs';
import { openFileDialog } from '../../../lib/native/dialog';
import {
  ensureFolderAtPath,
  exportBytesToPath,
  exportToPath,
  openFileNatively,
  pickFolderPath,
  pickSavePath,
  type DialogGrant,
} from '../../../lib/native/workspace';
import { reconcileKnowledge } from '../../../lib/knowledge-mirror';

export const inDesktopShell = isDesktopShell;
export { reconcileKnowledge, openFileNatively, readFile };
export type { DialogGrant };

/** The entry's disk copy, best-effort: a failure is the mirror's to mend. */
export async function writeDiskCopy(write: {
  title: string;
  content: string;
  folderPath: string;
  frontmatterJson: string;
}): Promise<void> {
  if (!isDesktopShell()) return;
  await writeKeToDisk(write.title, write.content, write.folderPath, write.frontmatterJson).catch(() => {});
}

/** The chosen files' paths; none when the user cancelled. */
export async function pickUploadPaths(): Promise<string[]> {
  const chosen = await openFileDialog({ multiple: true, filters: [], title: 'Select files to upload' });
  if (chosen === null) return [];
  return Array.isArray(chosen) ? chosen : [chosen];
}

export { pickSavePath, exportToPath, pickFolderPath, ensureFolderAtPath, exportBytesToPath };
