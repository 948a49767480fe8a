// Listing local folders and reading local files, through the host's gated read
// commands; the host refuses anything outside the folders the user granted.
import { invoke } from './bridge';
import { isDesktopShell } from './native-call';

/** One entry of a folder listing, as the host reports it. */
export interface DirEntry {
  readonly name: string;
  readonly isDirectory: boolean;
  readonly isFile: boolean;
  readonly isSymlink: boolean;
  /** Bytes. */
  readonly size: number;
  /** Unix milliseconds of the last change. */
  readonly modified: number;
}

function localCall<T>(cmd: string, path: string): Promise<T> {
  if (!isDesktopShell()) return Promise.reject(new Error(`Filesystem access requires the desktop app (${cmd}).`));
  // The host's refusal sentence reaches the caller unchanged.
  return invoke<T>(cmd, { path });
}

export const readDir = (path: string) => localCall<DirEntry[]>('local_read_dir', path);

export const readTextFile = (path: string) => localCall<string>('local_read_text_file', path);

/** The file's bytes. */
export async function readFile(path: string): Promise<Uint8Array> {
  const binary = atob(await localCall<string>('local_read_file_base64', path));
  const bytes = new Uint8Array(binary.length);
  for (let i = 0; i < binary.length; i++) bytes[i] = binary.charCodeAt(i);
  return bytes;
}
