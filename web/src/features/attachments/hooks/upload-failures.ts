// Why an attachment did not upload: its class, the short text of its chip and
// the line the host's log gets.
import { ApiError } from '../../../lib/cloud/api-error';
import { forwardLog } from '../../../lib/forward-log';

/** A chosen file that could not be read from disk; `inner` is what the read failed with. */
export class FileReadError extends Error {
  override readonly name = 'FileReadError';

  constructor(readonly inner: unknown) {
    super(`Couldn't read the file: ${messageOf(inner)}`);
  }
}

export type FailureClass = 'file-read' | 'server' | 'transport' | 'prepare';

/** Where the failed file came from. */
export type UploadPath = 'dialog' | 'browser-input' | 'drag-drop';

/** The longest detail shown or logged, before the ellipsis. */
export const DETAIL_LIMIT = 120;
export const NO_DETAIL = 'no further detail';

const transportPhrases = /failed to fetch|load failed|network request failed|networkerror/i;

function messageOf(error: unknown): string {
  if (typeof error === 'string') return error;
  if (error instanceof Error) return error.message;
  try {
    return String(error);
  } catch {
    return '';
  }
}

function shortened(text: string): string {
  const line = text.replace(/\s+/g, ' ').trim();
  if (line === '') return NO_DETAIL;
  return line.length > DETAIL_LIMIT ? `${line.slice(0, DETAIL_LIMIT)}…` : line;
}

export function failureClass(error: unknown): FailureClass {
  if (error instanceof FileReadError) return 'file-read';
  if (error instanceof ApiError) return 'server';
  if (error instanceof TypeError && transportPhrases.test(error.message)) return 'transport';
  return 'prepare';
}

/** One line, at most DETAIL_LIMIT characters and "…"; a read failure gives what the read failed with. */
export function errorDetail(error: unknown): string {
  return shortened(messageOf(error instanceof FileReadError ? error.inner : error));
}

/** What the user can do about a read the host refused: which folders it reads, and how one is added. */
export const READ_REFUSED_ADVICE =
  'Only files in your workspace folder or a folder you granted can be read by path: ' +
  'allow the folder when Olvy asks for it, or drop the file onto the window.';

/** The host's sentences for a path outside what it may read start so (see local_fs/reads). */
const refusedRead = /^Access denied\b/;

/** `first` and `second` as two sentences: one stop between them, never two. */
export function joinSentences(first: string, second: string): string {
  const head = first.trim();
  if (head === '') return second;
  return /[.!?…]$/.test(head) ? `${head} ${second}` : `${head}. ${second}`;
}

function readFailureText(detail: string): string {
  const text = `Couldn't read the file from disk — ${detail}`;
  return refusedRead.test(detail) ? joinSentences(text, READ_REFUSED_ADVICE) : text;
}

/** The text of a failed attachment's chip. */
export function uploadErrorText(error: unknown): string {
  if (error instanceof ApiError) {
    if (error.status === 401) return 'Session expired — sign in again';
    if (error.status === 413) return 'File too large (50MB max)';
    // The cloud's own reason, held to the chip's length like any other detail.
    if (error.detail) return shortened(error.detail);
    return `Upload failed (${error.status})`;
  }
  switch (failureClass(error)) {
    case 'file-read':
      return readFailureText(errorDetail(error));
    case 'transport':
      return "Couldn't reach Olvy's server — check your connection";
    default:
      return `Couldn't prepare the file — ${errorDetail(error)}`;
  }
}

function kindOf(error: unknown): string {
  if (error === null) return 'null';
  if (error instanceof Error) return error.name;
  return typeof error;
}

/** The log line of a failed upload; `size` null when the bytes were never read. */
export function uploadFailureLine(path: UploadPath, name: string, size: number | null, error: unknown): string {
  // The name is quoted as JSON, so quotes or line breaks in it cannot forge the line's other fields.
  return (
    `upload failed path=${path} class=${failureClass(error)} file=${JSON.stringify(name)} ` +
    `bytes=${size ?? 'unknown'} error=${kindOf(error)}: ${errorDetail(error)}`
  );
}

/** Writes the failure to the host's log. */
export function logUploadFailure(path: UploadPath, name: string, size: number | null, error: unknown): Promise<void> {
  return forwardLog('error', 'upload', uploadFailureLine(path, name, size, error));
}
