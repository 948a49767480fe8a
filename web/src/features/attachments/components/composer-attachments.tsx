// What a composer mounts of the attachments: the list's hook with its button,
// drop overlay and chips, ready to place.
import type { ReactNode } from 'react';
import { useAttachments, type Attachments, type DropZoneProps, type ReadyAttachment } from '../hooks/use-attachments';
import type { AttachScope } from '../hooks/upload-flows';
import { AttachButton } from './attach-button';
import { AttachmentChips } from './attachment-chips';
import { DropOverlay } from './drop-overlay';

export interface ComposerAttachments {
  readonly entries: Attachments['entries'];
  remove(id: string): void;
  readonly ready: readonly ReadyAttachment[];
  readonly uploading: boolean;
  takeReady(): ReadyAttachment[];
  /** Spread on the view files may be dropped on; it must be positioned, for the overlay. */
  readonly dropZone: DropZoneProps;
  readonly button: ReactNode;
  readonly overlay: ReactNode;
  readonly chips: ReactNode;
}

export function useComposerAttachments(scope: AttachScope): ComposerAttachments {
  const attachments = useAttachments(scope);
  return {
    entries: attachments.entries,
    remove: attachments.remove,
    ready: attachments.ready,
    uploading: attachments.uploading,
    takeReady: attachments.takeReady,
    dropZone: attachments.dropZone,
    button: <AttachButton attachments={attachments} />,
    overlay: <DropOverlay visible={attachments.dragging} />,
    chips: <AttachmentChips entries={attachments.entries} onRemove={attachments.remove} />,
  };
}
