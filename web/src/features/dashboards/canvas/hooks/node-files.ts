// What reaches a file node's list besides its "Upload": files dropped on it
// and what the content picker answers.
import type { PickedContent } from '../../../../components/schema-widget/block-kit';
import { insertItems } from './edits';
import { fileItem } from './media';
import type { Board, DropServices } from './board-drops';
import type { FileItem } from './model';

/** What a file node's list asks of the board. */
export interface FileActions {
  readonly remove: (nodeId: string, itemId: string) => void;
  readonly move: (nodeId: string, from: number, target: number) => void;
  readonly drop: (nodeId: string, files: readonly File[], index: number) => void;
  readonly upload: (nodeId: string) => void;
  readonly insert: (nodeId: string, picked: PickedContent) => void;
}

/** Every file of one drop goes to the same index, so each lands above the one before. */
export async function dropFilesOnNode(
  files: readonly File[],
  nodeId: string,
  index: number,
  board: Board,
  services: Pick<DropServices, 'upload' | 'contentUrl'>,
): Promise<void> {
  for (const file of files) {
    try {
      const uploadId = await services.upload(file);
      const url = await services.contentUrl(uploadId).catch(() => '');
      const item = fileItem({ source: 'upload', name: file.name, mime_type: file.type, url });
      board.commit(insertItems(board.current(), nodeId, index, [item]));
    } catch (error) {
      console.error('[canvas] File upload to node failed:', error);
    }
  }
}

const text = (value: unknown): string | undefined => (typeof value === 'string' && value !== '' ? value : undefined);

/** An item from the content picker's answer: a knowledge entry, else an uploaded file (no path, no address). */
export function pickedFileItem(picked: PickedContent): FileItem {
  const entryId = text(picked.knowledge_entry_id);
  const mimeType = text(picked.mime_type);
  return fileItem({
    source: entryId ? 'knowledge' : 'upload',
    name: text(picked.name) ?? 'Untitled',
    ...(entryId ? { knowledge_entry_id: entryId } : {}),
    ...(mimeType ? { mime_type: mimeType } : {}),
  });
}

/** The insertion index under a pointer: the first row whose vertical middle lies below it, else the end. */
export function indexAt(rows: readonly { top: number; height: number }[], pointerY: number): number {
  const index = rows.findIndex((row) => row.top + row.height / 2 > pointerY);
  return index === -1 ? rows.length : index;
}
