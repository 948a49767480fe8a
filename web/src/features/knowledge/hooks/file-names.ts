// The names of files a download writes.
import { fileNameOf } from '../../../lib/knowledge-mirror/derive';

const UNSAFE = /[/\\:*?"<>|]/g;

/** An upload's copy: " (Olvy)" before the extension, or at the end when there is none. */
export function olvyCopyName(name: string): string {
  const dot = name.lastIndexOf('.');
  return dot > 0 ? `${name.slice(0, dot)} (Olvy)${name.slice(dot)}` : `${name} (Olvy)`;
}

/** A name from the cloud made fit for one path segment: no separators, never empty or a dot name. */
export function safeSegment(name: string, fallback: string): string {
  const cleaned = name.replace(UNSAFE, '-').trim();
  return cleaned === '' || /^\.+$/.test(cleaned) ? fallback : cleaned;
}

/**
 * Names files of one folder so none replaces another: a name already taken
 * gets " (2)", " (3)"… before its extension. Compared without case, as the
 * user's file system may.
 */
export function fileNamer(): (name: string) => string {
  const taken = new Set<string>();
  return (wanted) => {
    const dot = wanted.lastIndexOf('.');
    const [base, ext] = dot > 0 ? [wanted.slice(0, dot), wanted.slice(dot)] : [wanted, ''];
    let name = wanted;
    for (let n = 2; taken.has(name.toLowerCase()); n++) name = `${base} (${n})${ext}`;
    taken.add(name.toLowerCase());
    return name;
  };
}

/** The files of a folder's documents, in order, by the mirror's file-name rule. */
export function documentFileNames(titles: readonly string[], name: (wanted: string) => string = fileNamer()): string[] {
  return titles.map((title) => name(fileNameOf(title)));
}
