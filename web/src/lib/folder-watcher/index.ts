// Keeps the cloud's index of the folders registered for this machine current:
// every sweep walks each folder through the host's read commands and uploads
// what was added, changed and deleted since the previous walk. Desktop shell
// only; failures never reach the user.
import { api } from '../cloud/api';
import { systemClock, type Clock } from '../clock';
import { isDesktopShell } from '../native/native-call';
import { pageStorage, SESSION_TOKEN_KEY } from '../page/page-storage';
import { AUTH_EXPIRED_EVENT, LOCAL_FOLDERS_CHANGED_EVENT, TOKEN_REFRESHED_EVENT } from '../page/window-events';
import { useSwarmStore } from '../../stores/swarm-store';
import { walk, withContent, type FileRecord, type FolderMap } from './records';

export { contentHash, fileTypeOf, isIgnored } from './records';

const LOG = '[folder-watcher]';
export const SWEEP_INTERVAL_MS = 30_000;
export const FIRST_SWEEP_DELAY_MS = 5_000;
export const FOLDER_CACHE_MS = 300_000;

interface Folder {
  readonly id: string;
  readonly root: string;
  readonly label: string;
}

interface FolderCache {
  readonly folders: readonly Folder[];
  readonly fetchedAt: number;
  readonly token: string;
}

const text = (value: unknown) => (typeof value === 'string' ? value : '');
const idText = (value: unknown) => (typeof value === 'number' ? String(value) : text(value));

function folderOf(raw: unknown): Folder {
  const fields = typeof raw === 'object' && raw !== null ? (raw as Record<string, unknown>) : {};
  return { id: idText(fields.id), root: text(fields.path) || text(fields.local_path), label: text(fields.label) };
}

export interface FolderWatcher {
  /** Starts sweeping inside the desktop shell; later calls do nothing. */
  start(): void;
  /** One sweep now (the timer's task). */
  sweep(): Promise<void>;
}

export function createFolderWatcher(clock: Clock = systemClock): FolderWatcher {
  const snapshots = new Map<string, FolderMap>();
  let cache: FolderCache | null = null;
  let running = false;
  let paused = false;
  let started = false;
  let listening = false;

  const dropCache = () => {
    cache = null;
  };

  function listen() {
    if (listening) return;
    listening = true;
    window.addEventListener(AUTH_EXPIRED_EVENT, () => {
      paused = true;
      dropCache();
    });
    window.addEventListener(TOKEN_REFRESHED_EVENT, () => {
      paused = false;
    });
    window.addEventListener(LOCAL_FOLDERS_CHANGED_EVENT, dropCache);
  }

  async function folders(token: string): Promise<readonly Folder[]> {
    if (cache && cache.token === token && clock.now() - cache.fetchedAt < FOLDER_CACHE_MS) return cache.folders;
    const answer = await api.localIndex.listFolders<unknown>();
    const list = Array.isArray(answer) ? answer.map(folderOf) : [];
    cache = { folders: list, fetchedAt: clock.now(), token };
    return list;
  }

  async function sweepFolder(folder: Folder) {
    const now = await walk(folder.root);
    const before = snapshots.get(folder.id);
    // Stored before any upload, so a failed upload is not sent again.
    snapshots.set(folder.id, now);
    if (!before) return;
    const added: FileRecord[] = [];
    const changed: FileRecord[] = [];
    for (const [path, file] of now) {
      const old = before.get(path);
      if (!old) added.push(file.record);
      // The size alone misses an edit that keeps it; the change time catches that.
      else if (old.record.size_bytes !== file.record.size_bytes || old.modified !== file.modified)
        changed.push(file.record);
    }
    const deleted = [...before.keys()].filter((path) => !now.has(path));
    if (added.length + changed.length + deleted.length === 0) return;
    console.log(`${LOG} ${folder.label || folder.root}: +${added.length} ~${changed.length} -${deleted.length}`);
    const withContents = async (files: FileRecord[]) => {
      const out: FileRecord[] = [];
      for (const file of files) out.push(await withContent(folder.root, file));
      return out;
    };
    const body = { added: await withContents(added), changed: await withContents(changed), deleted_paths: deleted };
    await api.localIndex.syncDelta(folder.id, body);
    useSwarmStore.getState().invalidateKnowledgeGraph();
  }

  async function sweep() {
    const token = pageStorage.get(SESSION_TOKEN_KEY);
    if (running || paused || !token) return;
    running = true;
    try {
      for (const folder of await folders(token)) {
        if (folder.root === '') continue;
        try {
          await sweepFolder(folder);
        } catch (error) {
          dropCache();
          console.debug(`${LOG} Sweep failed for ${folder.root}`, error);
        }
      }
    } catch (error) {
      console.debug(`${LOG} Sweep failed:`, error);
    } finally {
      running = false;
    }
  }

  function every(ms: number) {
    clock.setTimeout(() => {
      every(SWEEP_INTERVAL_MS);
      void sweep();
    }, ms);
  }

  return {
    start() {
      if (!isDesktopShell() || started) return;
      started = true;
      console.log(`${LOG} Starting background watcher (30s interval)`);
      listen();
      clock.setTimeout(() => void sweep(), FIRST_SWEEP_DELAY_MS);
      every(SWEEP_INTERVAL_MS);
    },
    sweep,
  };
}

const pageWatcher = createFolderWatcher();

/** Started once per page by the signed-in view; runs for the life of the page. */
export const startFolderWatcher = () => pageWatcher.start();
