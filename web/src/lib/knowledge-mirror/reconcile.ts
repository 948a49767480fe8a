// The repair pass: the knowledge folder compared with the cloud's listing.
// Missing and stale files are written again in one bulk write, files of
// entries the cloud no longer has are removed, and a file edited after the
// cloud's last change keeps its text.
import { deleteKeFromDisk, getKeDiskState, syncAllKesToDisk, type KeDiskRecord } from '../native/knowledge-files';
import { epochSeconds, fileEntryOf, isFileOf } from './derive';
import { fetchFolders } from './folders';
import { fetchEntries, fetchEntry, isFields, type KnowledgeEntry, type KnowledgeFolder } from './records';

/** Stale entries are fetched this many at a time, the fetches of a group together. */
export const FETCH_GROUP_SIZE = 10;

function isStale(entry: KnowledgeEntry, disk: KeDiskRecord | undefined, folders: readonly KnowledgeFolder[]) {
  if (!disk) return true;
  const mtime = typeof disk.mtime === 'number' ? disk.mtime : 0;
  return (
    epochSeconds(entry.updated_at) > mtime ||
    typeof disk.rel_path !== 'string' ||
    !isFileOf(entry, folders, disk.rel_path)
  );
}

async function fetchInGroups(ids: readonly string[]): Promise<KnowledgeEntry[]> {
  const fetched: KnowledgeEntry[] = [];
  for (let at = 0; at < ids.length; at += FETCH_GROUP_SIZE) {
    const group = ids.slice(at, at + FETCH_GROUP_SIZE);
    const answers = await Promise.all(group.map((id) => fetchEntry(id).catch(() => null)));
    for (const entry of answers) if (entry) fetched.push(entry);
  }
  return fetched;
}

async function removeSurplus(disk: Readonly<Record<string, KeDiskRecord>>, listed: ReadonlySet<string>) {
  for (const [id, record] of Object.entries(disk)) {
    if (listed.has(id) || !isFields(record) || typeof record.path !== 'string' || record.path === '') continue;
    if (typeof record.rel_path !== 'string') continue;
    // The host marks its own removal, so the watcher does not tell the cloud.
    await deleteKeFromDisk(record.rel_path).catch(() => {});
  }
}

export async function runReconcile(): Promise<void> {
  const disk = await getKeDiskState();
  if (!isFields(disk)) return;
  const [listing, folders] = await Promise.all([fetchEntries(), fetchFolders()]);
  // An empty or missing listing says nothing about the files: keep them all.
  if (!listing || listing.entries.length === 0) return;
  const records = disk as Readonly<Record<string, KeDiskRecord>>;
  const stale = listing.entries.filter((entry) => isStale(entry, records[entry.id], folders)).map((entry) => entry.id);
  // A capped listing cannot tell which of the other files are gone from the cloud.
  if (!listing.full) await removeSurplus(records, new Set(listing.entries.map((entry) => entry.id)));
  if (stale.length === 0) return;
  const fetched = await fetchInGroups(stale);
  if (fetched.length > 0) await syncAllKesToDisk(fetched.map((entry) => fileEntryOf(entry, folders)));
}
