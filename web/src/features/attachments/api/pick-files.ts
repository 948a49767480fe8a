// The files the user picks in the desktop shell's open dialog.
import { openFileDialog, type DialogFilter } from '../../../lib/native';

export const DIALOG_FILTERS: readonly DialogFilter[] = [
  { name: 'Documents', extensions: ['pdf', 'doc', 'docx', 'txt', 'md', 'csv', 'xlsx', 'json', 'yaml', 'yml', 'xml'] },
  { name: 'Images', extensions: ['png', 'jpg', 'jpeg', 'gif', 'webp', 'svg'] },
  {
    name: 'Code',
    extensions: ['py', 'js', 'ts', 'jsx', 'tsx', 'html', 'css', 'sql', 'sh', 'rb', 'go', 'rs', 'java'],
  },
];

/** The chosen paths; none when the user cancelled. */
export async function pickAttachmentPaths(): Promise<string[]> {
  const chosen = await openFileDialog({ multiple: true, filters: DIALOG_FILTERS });
  if (chosen === null || chosen === undefined) return [];
  return (Array.isArray(chosen) ? chosen : [chosen]).filter((path) => typeof path === 'string' && path !== '');
}
