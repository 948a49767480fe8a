// `read_file`: office documents, PDFs and images go to the model as base64,
// everything else as text, and only from folders the user has allowed.
import { text, type Args } from './convert';
import type { Invoke } from './browser-verbs';
import { NO_PATH } from './machine-verbs';

export const OUTSIDE_ALLOWED_FOLDERS =
  "That file is outside the folders you've allowed, so I've put a permission card on your screen. Click Allow there, then ask me again — never Settings, the card is the way to allow it.";

export const MAX_BINARY_BYTES = 20 * 1024 * 1024;

const BINARY_EXTENSIONS = new Set([
  'pdf',
  'png',
  'jpg',
  'jpeg',
  'gif',
  'webp',
  'bmp',
  'tiff',
  'svg',
  'doc',
  'docx',
  'xls',
  'xlsx',
  'pptx',
]);

export interface FileContent {
  readonly content: string;
  readonly encoding: 'utf-8' | 'base64';
}

/** The text after the last ".", lower-cased; empty without a ".". */
export function extensionOf(path: string): string {
  const dot = path.lastIndexOf('.');
  return dot < 0 ? '' : path.slice(dot + 1).toLowerCase();
}

export async function readFile(args: Args, invoke: Invoke): Promise<FileContent> {
  const path = text(args.path);
  if (path === '') throw new Error(NO_PATH);
  if (!(await invoke<boolean>('is_path_accessible', { path }))) {
    // The card stays on screen for the user; the model is answered at once.
    void invoke('local_ensure_folder', { path, action: 'read a file there' }).catch(() => {});
    throw new Error(OUTSIDE_ALLOWED_FOLDERS);
  }
  if (!BINARY_EXTENSIONS.has(extensionOf(path))) {
    return { content: await invoke<string>('local_read_text_file', { path }), encoding: 'utf-8' };
  }
  // One byte per character; encoded again once over the whole content, so
  // padding can only ever come at the very end.
  const bytes = atob(await invoke<string>('local_read_file_base64', { path }));
  if (bytes.length > MAX_BINARY_BYTES) {
    const mib = (bytes.length / (1024 * 1024)).toFixed(1);
    return { content: `[File too large: ${mib} MB exceeds 20 MB limit]`, encoding: 'utf-8' };
  }
  return { content: btoa(bytes), encoding: 'base64' };
}
