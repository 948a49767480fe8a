// What an upload is made of: picks (a file and the folders it sits in), the
// system clutter that is never uploaded, the kind of a file, and the picks a
// picker's file list makes.

export interface Pick {
  readonly file: File;
  /** Folder names, outermost first. */
  readonly path: readonly string[];
  /** Set for an archive that would not open: why it failed. */
  readonly broken?: string;
  /** The cloud's id of a file that arrived but could not be filed: a retry only moves it. */
  readonly uploadedId?: string;
}

export type FileKind = 'image' | 'audio' | 'video' | 'document' | 'file';

const IGNORED = new Set(['__MACOSX', 'Thumbs.db', 'desktop.ini']);

/** Hidden files and the folders and files operating systems leave behind. */
export const isIgnoredName = (name: string): boolean => name.startsWith('.') || IGNORED.has(name);

export const isIgnoredPick = (pick: Pick): boolean => isIgnoredName(pick.file.name) || pick.path.some(isIgnoredName);

const KINDS: readonly { kind: FileKind; types: RegExp; extensions: readonly string[] }[] = [
  {
    kind: 'image',
    types: /^image\//,
    extensions: ['jpg', 'jpeg', 'png', 'gif', 'webp', 'heic', 'heif', 'bmp', 'tif', 'tiff', 'svg', 'avif'],
  },
  { kind: 'audio', types: /^audio\//, extensions: ['mp3', 'wav', 'm4a', 'aac', 'flac', 'ogg'] },
  { kind: 'video', types: /^video\//, extensions: ['mp4', 'mov', 'm4v', 'webm', 'mkv'] },
  {
    kind: 'document',
    types: /^(text\/|application\/pdf$)/,
    extensions: ['pdf', 'doc', 'docx', 'xls', 'xlsx', 'ppt', 'pptx', 'txt', 'md', 'markdown', 'csv', 'rtf', 'json'],
  },
];

/** The kind by media type, or else by the name's extension (either case). */
export function fileKind(file: { readonly name: string; readonly type: string }): FileKind {
  const type = file.type.toLowerCase();
  const byType = KINDS.find((entry) => entry.types.test(type));
  if (byType) return byType.kind;
  const dot = file.name.lastIndexOf('.');
  const extension = dot < 0 ? '' : file.name.slice(dot + 1).toLowerCase();
  return KINDS.find((entry) => entry.extensions.includes(extension))?.kind ?? 'file';
}

/** A picked file's folders: its path within a picked folder, without empty parts and the file's own name. */
export function pickOf(file: File): Pick {
  const parts = (file.webkitRelativePath ?? '').split('/').filter((part) => part !== '');
  return { file, path: parts.slice(0, -1) };
}

export const picksOf = (files: Iterable<File> | ArrayLike<File>): Pick[] => Array.from(files, pickOf);
