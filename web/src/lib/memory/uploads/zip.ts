// Unpacking a ZIP archive into files with their folders. The central directory
// is read before anything is expanded: an archive with too many entries or too
// many declared bytes is refused, so that one small download cannot exhaust
// the web view's memory.
import { unzipSync, type UnzipFileInfo } from 'fflate';

export const ZIP_MAX_ENTRIES = 10_000;
export const ZIP_MAX_BYTES = 500 * 1024 * 1024;

export const ARCHIVE_BROKEN = 'archive would not open';
export const ARCHIVE_TOO_LARGE = 'archive is too large to open';

export interface ZipEntry {
  readonly name: string;
  readonly path: readonly string[];
  readonly bytes: Uint8Array;
}

export type Unpacked = { readonly entries: ZipEntry[] } | { readonly broken: string };

const ZIP_TYPES = new Set(['application/zip', 'application/x-zip-compressed', 'application/x-zip']);

export const isZip = (file: { readonly name: string; readonly type: string }): boolean =>
  file.name.toLowerCase().endsWith('.zip') || ZIP_TYPES.has(file.type);

/** The folder loose entries are wrapped in: the archive's name without ".zip", or the whole name. */
export function archiveFolder(archiveName: string): string {
  const bare = archiveName.replace(/\.zip$/i, '');
  return bare === '' ? archiveName : bare;
}

// Folders, absolute names and names that climb out of the archive never become files.
const unsafe = (name: string) => name.endsWith('/') || name.startsWith('/') || name.includes('..');

/** The archive's files, each with the folders before it; or why it cannot be unpacked. */
export function unpackZip(bytes: Uint8Array, archiveName: string): Unpacked {
  try {
    let count = 0;
    let declared = 0;
    unzipSync(bytes, {
      filter: (info: UnzipFileInfo) => {
        count += 1;
        declared += info.originalSize;
        return false;
      },
    });
    if (count > ZIP_MAX_ENTRIES || declared > ZIP_MAX_BYTES) return { broken: ARCHIVE_TOO_LARGE };
    const files = unzipSync(bytes, { filter: (info) => !unsafe(info.name) });
    const named = Object.entries(files).map(([name, data]) => ({
      parts: name.split('/').filter((part) => part !== ''),
      data,
    }));
    const first = named[0]?.parts[0];
    const shared = named.every((entry) => entry.parts.length >= 2 && entry.parts[0] === first);
    const wrap = shared ? [] : [archiveFolder(archiveName)];
    return {
      entries: named
        .filter((entry) => entry.parts.length > 0)
        .map((entry) => ({
          name: entry.parts[entry.parts.length - 1] as string,
          path: [...wrap, ...entry.parts.slice(0, -1)],
          bytes: entry.data,
        })),
    };
  } catch {
    return { broken: ARCHIVE_BROKEN };
  }
}
