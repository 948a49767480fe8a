// How the Library writes numbers, times and names, in the en-US style.

const finite = (value: unknown): value is number => typeof value === 'number' && Number.isFinite(value);

/** At most two decimals; "—" when absent or not a finite number. */
export function formatCredits(value: unknown): string {
  if (!finite(value)) return '—';
  return value.toLocaleString('en-US', { maximumFractionDigits: 2 });
}

/** "59s", "12m", "1h", "1h 1m"; "—" when absent, not finite or negative. */
export function formatDuration(seconds: unknown): string {
  if (!finite(seconds) || seconds < 0) return '—';
  if (seconds < 60) return `${Math.floor(seconds)}s`;
  if (seconds < 3600) return `${Math.floor(seconds / 60)}m`;
  const hours = Math.floor(seconds / 3600);
  const minutes = Math.floor((seconds % 3600) / 60);
  return minutes === 0 ? `${hours}h` : `${hours}h ${minutes}m`;
}

const timeOf = (iso: unknown): number | null => {
  if (typeof iso !== 'string' || iso === '') return null;
  const time = Date.parse(iso);
  return Number.isFinite(time) ? time : null;
};

/** "just now", "{m}m ago", "{h}h ago", "{d}d ago"; `missing` when absent or invalid. */
export function formatRelative(iso: unknown, now: number, missing = '—'): string {
  const time = timeOf(iso);
  if (time === null) return missing;
  const seconds = Math.max(0, (now - time) / 1000);
  if (seconds < 60) return 'just now';
  if (seconds < 3600) return `${Math.floor(seconds / 60)}m ago`;
  if (seconds < 86_400) return `${Math.floor(seconds / 3600)}h ago`;
  return `${Math.floor(seconds / 86_400)}d ago`;
}

/** Short month, day, hour and two-digit minute; `missing` when absent or invalid. */
export function formatDateTime(iso: unknown, missing = '—'): string {
  const time = timeOf(iso);
  if (time === null) return missing;
  return new Date(time).toLocaleString('en-US', { month: 'short', day: 'numeric', hour: 'numeric', minute: '2-digit' });
}

/** "{n} B", "{x} KB", "{x} MB" with one decimal; `missing` when absent. */
export function formatBytes(bytes: unknown, missing = '—'): string {
  if (!finite(bytes) || bytes < 0) return missing;
  if (bytes < 1024) return `${bytes} B`;
  if (bytes < 1_048_576) return `${(bytes / 1024).toFixed(1)} KB`;
  return `${(bytes / 1_048_576).toFixed(1)} MB`;
}

/** A knowledge entry's words, or a file's whole kilobytes (at least 1). */
export function artifactSize(artifact: {
  artifact_type?: unknown;
  word_count?: unknown;
  size_bytes?: unknown;
}): string {
  if (artifact.artifact_type === 'knowledge_entry') {
    return finite(artifact.word_count) ? `${artifact.word_count.toLocaleString('en-US')} words` : 'document';
  }
  return finite(artifact.size_bytes) ? `${Math.max(1, Math.round(artifact.size_bytes / 1024))} KB` : 'file';
}

/** "my_tool" → "My Tool". */
export const toolName = (name: string) =>
  name
    .split('_')
    .filter((word) => word !== '')
    .map((word) => word.charAt(0).toUpperCase() + word.slice(1))
    .join(' ');

const SOURCES: Readonly<Record<string, string>> = {
  uploaded: 'Uploaded',
  agent_generated: 'Generated',
  local_computer: 'Local',
  github: 'GitHub',
  drive: 'Drive',
  notion: 'Notion',
  onedrive: 'OneDrive',
  outlook_attachment: 'Outlook',
  other: 'Other',
};

export const uploadSource = (source: string) => SOURCES[source] ?? toolName(source);

export const companionName = (name: unknown) => (typeof name === 'string' && name !== '' ? name : 'Olvy');
