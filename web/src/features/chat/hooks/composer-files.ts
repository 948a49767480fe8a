// What a chat view takes of the attachments: the list the composer sends from,
// and the pieces it places (the attach button, the chips, the drop overlay and
// the handlers of the view files are dropped on). The page hands them in.
import type { DragEvent, ReactNode } from 'react';
import type { ComposerAttachment } from './composer-rules';

export interface ComposerFiles {
  readonly entries: readonly ComposerAttachment[];
  remove(id: string): void;
  readonly dropZone: {
    onDragEnter(event: DragEvent): void;
    onDragOver(event: DragEvent): void;
    onDragLeave(event: DragEvent): void;
    onDrop(event: DragEvent): void;
  };
  readonly button: ReactNode;
  readonly overlay: ReactNode;
  readonly chips: ReactNode;
}

export type UseComposerFiles = (scope: 'drawer' | 'chat') => ComposerFiles | null;

export const noComposerFiles: UseComposerFiles = () => null;

/** The composer's props for the files: a send takes out every file it does not leave in the list. */
export function composerFileProps(files: ComposerFiles | null) {
  if (!files) return {};
  return {
    attachments: files.entries,
    onAttachmentsChange: (next: readonly ComposerAttachment[]) => {
      for (const entry of files.entries) if (!next.some((kept) => kept.id === entry.id)) files.remove(entry.id);
    },
    attachmentChips: files.chips,
    attachButton: files.button,
  };
}
