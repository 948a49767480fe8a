// The file records of one folder walk and the contents sent with them.
import { readDir, readFile, readTextFile } from '../native/local-fs';

export const TEXT_TYPES: ReadonlySet<string> = new Set([
  'md',
  'txt',
  'csv',
  'json',
  'py',
  'js',
  'ts',
  'tsx',
  'jsx',
  'html',
  'css',
  'xml',
  'yaml',
  'yml',
  'sql',
  'sh',
  'toml',
  'ini',
  'log',
]);
export const BINARY_TYPES: ReadonlySet<string> = new Set(['pdf']);
/** UTF-16 code units. */
export const MAX_TEXT_CHARS = 100_000;
export const MAX_BINARY_BYTES = 5_000_000;
const BINARY_PIECE = 8_192;

const IGNORED_NAMES: ReadonlySet<string> = new Set(['Thumbs.db', 'desktop.ini']);

export interface FileRecord {
  readonly relative_path: string;
  readonly file_name: string;
  readonly file_type: string | null;
  readonly size_bytes: number;
  content_text?: string;
  content_b64?: string | null;
  content_hash?: string;
}

/** A walk's record and the change mark the cloud never sees. */
export interface WalkedFile {
  readonly record: FileRecord;
  readonly modified: number;
}

export type FolderMap = Map<string, WalkedFile>;

/** value * 31 + code unit over the text, as a signed 32-bit integer, in base 36. */
export function contentHash(text: string): string {
  let value = 0;
  for (let i = 0; i < text.length; i++) value = ((value << 5) - value + text.charCodeAt(i)) | 0;
  return value.toString(36);
}

/** The text after the last ".", lower-cased; null without a ".". */
export function fileTypeOf(name: string): string | null {
  const dot = name.lastIndexOf('.');
  return dot < 0 ? null : name.slice(dot + 1).toLowerCase();
}

export const isIgnored = (name: string) => name === '' || name.startsWith('.') || IGNORED_NAMES.has(name);

const numberOr0 = (value: unknown) => (typeof value === 'number' && Number.isFinite(value) ? value : 0);

/** Depth first below `root`; a folder that cannot be listed adds nothing. */
export async function walk(root: string, relative = '', into: FolderMap = new Map()): Promise<FolderMap> {
  let entries;
  try {
    entries = await readDir(relative === '' ? root : `${root}/${relative}`);
  } catch {
    return into;
  }
  if (!Array.isArray(entries)) return into;
  for (const entry of entries) {
    const name = typeof entry?.name === 'string' ? entry.name : '';
    if (isIgnored(name)) continue;
    const path = relative === '' ? name : `${relative}/${name}`;
    if (entry.isDirectory) {
      await walk(root, path, into);
    } else {
      into.set(path, {
        record: {
          relative_path: path,
          file_name: name,
          file_type: fileTypeOf(name),
          size_bytes: numberOr0(entry.size),
        },
        modified: numberOr0(entry.modified),
      });
    }
  }
  return into;
}

function toBase64(bytes: Uint8Array): string | null {
  try {
    // The byte string is built in pieces; the base64 is encoded once over all
    // of it, so padding can only come at the very end.
    let binary = '';
    for (let i = 0; i < bytes.length; i += BINARY_PIECE)
      binary += String.fromCharCode(...bytes.subarray(i, i + BINARY_PIECE));
    return btoa(binary);
  } catch {
    return null;
  }
}

/** A copy of the record with the content it carries, if any; a read failure leaves it without. */
export async function withContent(root: string, file: FileRecord): Promise<FileRecord> {
  const record: FileRecord = {
    relative_path: file.relative_path,
    file_name: file.file_name,
    file_type: file.file_type,
    size_bytes: file.size_bytes,
  };
  const type = file.file_type ?? '';
  const path = `${root}/${file.relative_path}`;
  try {
    if (TEXT_TYPES.has(type)) {
      const text = await readTextFile(path);
      if (typeof text === 'string' && text !== '' && text.length <= MAX_TEXT_CHARS) {
        record.content_text = text;
        record.content_hash = contentHash(text);
      }
    } else if (BINARY_TYPES.has(type)) {
      const bytes = await readFile(path);
      if (bytes.length <= MAX_BINARY_BYTES) {
        record.content_b64 = toBase64(bytes);
        record.content_hash = contentHash(String(bytes.length));
      }
    }
  } catch {
    // Sent without content.
  }
  return record;
}
