import type { UpdateInfo } from '../update-info';
import { UpdateDialog } from './update-dialog';
import { UpdatePill } from './update-pill';

export interface UpdatePromptProps {
  readonly info: UpdateInfo | null;
  readonly open: boolean;
  readonly onOpenChange: (open: boolean) => void;
}

/** The dialog while open; the pill for an available update while it is closed. */
export function UpdatePrompt({ info, open, onOpenChange }: UpdatePromptProps) {
  if (!info) return null;
  if (open) return <UpdateDialog info={info} onClose={() => onOpenChange(false)} />;
  if (info.kind === 'available') return <UpdatePill info={info} onOpen={() => onOpenChange(true)} />;
  return null;
}
