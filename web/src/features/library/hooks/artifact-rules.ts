// What the artifact window shows for an artifact: its header texts and which
// preview its content gets.
import { artifactSize, formatBytes, formatDateTime } from './formats';
import { webAddress } from '../../../lib/safe-links';
import { textOf, type CloudRecord } from './records';

export type ArtifactPreview =
  | { readonly kind: 'entry' }
  | { readonly kind: 'image'; readonly url: string }
  | { readonly kind: 'text'; readonly url: string }
  /** `url` is what "Open file" opens: present only with an address and no reason. */
  | { readonly kind: 'card'; readonly reason: string | null; readonly url: string | null };

export const NOT_AVAILABLE = "This file isn't available to preview.";

const SCAN_REASONS: Readonly<Record<string, string>> = {
  scanning: 'Still scanning this file — check back in a moment.',
  infected: "This file failed a security scan and can't be opened.",
  scan_failed: "This file couldn't be scanned and can't be opened.",
};

const isTextType = (type: string) => type.startsWith('text/') || type === 'application/json';

/**
 * Which preview an artifact gets. A PDF is shown as the file card: the page's
 * frame policy admits no content address, so an embedded frame could never load.
 */
export function artifactPreview(artifact: CloudRecord): ArtifactPreview {
  if (artifact.artifact_type === 'knowledge_entry') return { kind: 'entry' };
  if (artifact.artifact_type !== 'file') {
    return { kind: 'card', reason: "This kind of artifact can't be previewed yet.", url: null };
  }
  const scan = textOf(artifact.scan_status);
  if (scan !== '' && scan !== 'clean') return { kind: 'card', reason: SCAN_REASONS[scan] ?? NOT_AVAILABLE, url: null };
  const url = webAddress(artifact.content_url);
  if (url === null) return { kind: 'card', reason: NOT_AVAILABLE, url: null };
  const type = textOf(artifact.mime_type).toLowerCase();
  if (type.startsWith('image/')) return { kind: 'image', url };
  if (isTextType(type)) return { kind: 'text', url };
  return { kind: 'card', reason: null, url };
}

const joined = (parts: readonly string[]) => parts.filter((part) => part !== '').join(' · ');

/** The window header's meta line: words and last change of an entry, type and size of a file. */
export function artifactMetaLine(artifact: CloudRecord): string {
  if (artifact.artifact_type === 'knowledge_entry') {
    const words = typeof artifact.word_count === 'number' ? artifactSize(artifact) : '';
    return joined([words, formatDateTime(artifact.updated_at || artifact.created_at, '')]);
  }
  return joined([textOf(artifact.mime_type), formatBytes(artifact.size_bytes, '')]);
}

/** The file card's second line: type and size, or "File". */
export const fileCardLine = (artifact: CloudRecord) =>
  joined([textOf(artifact.mime_type), formatBytes(artifact.size_bytes, '')]) || 'File';

/** The window's title before and after the artifact is read. */
export function artifactWindowTitle(artifact: CloudRecord | undefined, companion: string | undefined): string {
  const title = textOf(artifact?.title);
  if (title !== '') return title;
  return companion ? `${companion}'s update` : 'Loading…';
}

/** Images cannot be shared. */
export const canShare = (artifact: CloudRecord | undefined) => !textOf(artifact?.mime_type).startsWith('image/');
