// The uploads of attached files: files picked in the desktop shell's dialog
// (read from disk by path), and files the browser hands over from its input or
// a drop. Each file is one entry of the view's list, uploading until the cloud
// answers, then ready (with the cloud's id) or failed (with its chip text).
import { FileReadError, uploadErrorText, type UploadPath } from './upload-failures';

/** The view the files are attached in; it prefixes the console lines. */
export type AttachScope = 'drawer' | 'chat';

export interface AttachmentEntry {
  /** "uploading-<ms>-<name>" while uploading, then the cloud's id. */
  readonly id: string;
  readonly name: string;
  /** Bytes; 0 until a dialog file has been read. */
  readonly size: number;
  readonly uploading: boolean;
  readonly error?: string;
}

export interface UploadServices {
  readonly now: () => number;
  /** True while a session token is stored. */
  hasSession(): boolean;
  readFile(path: string): Promise<Uint8Array>;
  /** The cloud's id of the uploaded file. */
  upload(file: Blob, name: string, localPath?: string): Promise<string>;
  invalidateGraph(): void;
  logFailure(path: UploadPath, name: string, size: number | null, error: unknown): unknown;
  readonly console: Pick<Console, 'log' | 'error'>;
}

/** How a flow changes the view's list. */
export interface EntryList {
  /** Adds the entry; answers the id it was given (made unique within the list). */
  add(entry: AttachmentEntry): string;
  /** Replaces the entry with the id `id`. */
  settle(id: string, entry: AttachmentEntry): void;
}

export const uploadingId = (now: number, name: string) => `uploading-${now}-${name}`;

/** The last segment of a path; "file" when there is none. */
export function fileNameOf(path: string): string {
  return (
    path
      .split(/[\\/]/)
      .filter((part) => part !== '')
      .pop() ?? 'file'
  );
}

function fail(
  scope: AttachScope,
  services: UploadServices,
  list: EntryList,
  id: string,
  path: UploadPath,
  name: string,
  size: number | null,
  error: unknown,
) {
  services.console.error(`[${scope}] Upload error:`, error);
  void services.logFailure(path, name, size, error);
  list.settle(id, { id, name, size: size ?? 0, uploading: false, error: uploadErrorText(error) });
}

/** Uploads dialog files by path, with their paths; every file on its own. */
export async function attachDialogFiles(
  scope: AttachScope,
  paths: readonly string[],
  services: UploadServices,
  list: EntryList,
): Promise<void> {
  if (paths.length === 0) return;
  if (!services.hasSession()) {
    services.console.log(`[${scope}] No JWT — can't upload files`);
    return;
  }
  await Promise.all(
    paths.map(async (path) => {
      const name = fileNameOf(path);
      const id = list.add({ id: uploadingId(services.now(), name), name, size: 0, uploading: true });
      let bytes: Uint8Array | null = null;
      try {
        try {
          bytes = await services.readFile(path);
        } catch (cause) {
          throw new FileReadError(cause);
        }
        // Read whole: the cloud takes at most 50 MB a file.
        const fileId = await services.upload(new File([bytes as BlobPart], name), name, path);
        list.settle(id, { id: fileId, name, size: bytes.length, uploading: false });
        services.invalidateGraph();
      } catch (error) {
        fail(scope, services, list, id, 'dialog', name, bytes?.length ?? null, error);
      }
    }),
  );
}

/** Uploads files the browser handed over; the knowledge graph is refreshed once, after them all. */
export async function attachBrowserFiles(
  scope: AttachScope,
  files: readonly File[],
  path: 'browser-input' | 'drag-drop',
  services: UploadServices,
  list: EntryList,
): Promise<void> {
  if (files.length === 0 || !services.hasSession()) return;
  await Promise.all(
    files.map(async (file) => {
      const id = list.add({
        id: uploadingId(services.now(), file.name),
        name: file.name,
        size: file.size,
        uploading: true,
      });
      try {
        const fileId = await services.upload(file, file.name);
        list.settle(id, { id: fileId, name: file.name, size: file.size, uploading: false });
      } catch (error) {
        fail(scope, services, list, id, path, file.name, file.size, error);
      }
    }),
  );
  services.invalidateGraph();
}
