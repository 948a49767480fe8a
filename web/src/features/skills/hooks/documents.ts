// Turning files and picked content into the documents of a skill.
import { readEntry, readUploadText } from '../api/changes';
import { documentName, insertableType, takesFile } from './rules';

export interface NewDocument {
  readonly name: string;
  readonly content: string;
}

/** What the content picker hands over (the fields this view reads). */
export type PickedContent =
  | { readonly knowledge_entry_id: string; readonly name: string }
  | { readonly file_id: string; readonly name: string; readonly mime_type: string };

export type PickerComponent = import('react').ComponentType<{
  open: boolean;
  onClose: () => void;
  onSelect: (reference: PickedContent, kind: string) => void;
}>;

/** Files read as documents; `dropped` keeps only .md and .txt names. */
export async function documentsFromFiles(files: readonly File[], dropped: boolean): Promise<NewDocument[]> {
  const taken = dropped ? files.filter((file) => takesFile(file.name)) : files;
  return Promise.all(
    taken.map(async (file) => {
      const content = await file.text();
      return { name: documentName(file.name, content), content };
    }),
  );
}

/** The document a pick makes, or null: an empty entry, a file that is not text, or a failed read. */
export async function documentFromPick(picked: PickedContent): Promise<NewDocument | null> {
  try {
    if ('knowledge_entry_id' in picked) {
      const entry = await readEntry(picked.knowledge_entry_id);
      if (entry.content === '') return null;
      return { name: entry.title || picked.name, content: entry.content };
    }
    if (!insertableType(picked.mime_type)) return null;
    const file = await readUploadText(picked.file_id);
    return { name: picked.name || file.name || 'Untitled', content: file.content };
  } catch (error) {
    console.error('[skill-insert] Failed:', error);
    return null;
  }
}
