// Files given to the assistant's memory: one batch at a time, unpacked,
// filed into knowledge folders and uploaded one after another, with the items
// the arrivals card shows and what a retry needs kept beside the store.
import { create } from 'zustand';
import { api } from '../lib/cloud/api';
import { systemClock, type Clock, type TimerHandle } from '../lib/clock';
import { IDLE_BATCH, type ArrivalItem, type Batch } from '../lib/memory/uploads/batch';
import { expandPicks } from '../lib/memory/uploads/expand';
import { folderResolver, type FolderResolver } from '../lib/memory/uploads/folders';
import { fileKind, picksOf, type Pick } from '../lib/memory/uploads/picks';
import { onSessionEnd } from '../lib/session-end';
import { useSwarmStore } from './swarm-store';

/** After a batch in which everything arrived, the card stays this long. */
export const ARRIVED_HIDE_MS = 6_000;

export interface BrainUploadState {
  readonly batch: Batch;
  readonly items: readonly ArrivalItem[];
  readonly visible: boolean;
  uploadFiles(files: Iterable<File> | ArrayLike<File>, folderId: string | null): Promise<void>;
  uploadIntake(picks: readonly Pick[], folderId: string | null): Promise<void>;
  retryFailed(): Promise<void>;
  dismiss(): void;
}

export const brainUploadClock: { current: Clock } = { current: systemClock };

let failedPicks: readonly Pick[] = [];
let baseFolder: string | null = null;
let hideTimer: TimerHandle | null = null;
let itemCounter = 0;
// A session end or reset starts a new run; a batch still uploading for the old one stops writing.
let run = 0;

function cancelHide() {
  if (hideTimer !== null) brainUploadClock.current.clearTimeout(hideTimer);
  hideTimer = null;
}

const cleared = { batch: IDLE_BATCH, items: [], visible: false } as const;

const idOf = (answer: unknown): string | null => {
  const id = (answer as { id?: unknown } | null | undefined)?.id;
  return typeof id === 'string' && id !== '' ? id : null;
};

export const useBrainUploadStore = create<BrainUploadState>()((set, get) => {
  const patchItem = (id: string, patch: Partial<ArrivalItem>) =>
    set((state) => ({ items: state.items.map((item) => (item.id === id ? { ...item, ...patch } : item)) }));

  const progressTo = (id: string, fraction: number) =>
    set((state) => ({
      items: state.items.map((item) =>
        item.id === id && item.status === 'uploading' && fraction > item.progress
          ? { ...item, progress: Math.min(1, fraction) }
          : item,
      ),
    }));

  /** Uploads and files one pick: nothing when it arrived, else the pick a retry takes. */
  async function deliver(pick: Pick, itemId: string, resolve: FolderResolver): Promise<Pick | null> {
    if (pick.broken) {
      console.warn(`[uploads] ${pick.file.name}: ${pick.broken}`);
      return pick;
    }
    let folder: string | null;
    try {
      folder = await resolve(pick.path);
    } catch (error) {
      console.warn('[uploads] a folder could not be made:', error);
      return pick;
    }
    let fileId = pick.uploadedId ?? null;
    if (fileId === null) {
      try {
        fileId = idOf(await api.files.upload(pick.file, undefined, undefined, (f) => progressTo(itemId, f)));
      } catch (error) {
        console.warn('[uploads] an upload failed:', error);
        return pick;
      }
    }
    if (folder === null || fileId === null) return null;
    try {
      await api.files.moveToFolder(fileId, folder);
      return null;
    } catch (error) {
      // The file is in the cloud already: a retry only files it.
      console.warn('[uploads] an uploaded file could not be filed:', error);
      return { ...pick, uploadedId: fileId };
    }
  }

  return {
    ...cleared,

    uploadFiles: (files, folderId) => get().uploadIntake(picksOf(files), folderId),

    async uploadIntake(picks, folderId) {
      if (picks.length === 0 || get().batch.phase === 'busy') return;
      const mine = ++run;
      cancelHide();
      set({ batch: { phase: 'busy', total: 1, done: 0, failed: 0 }, items: [], visible: false });

      const queue = await expandPicks(picks);
      if (mine !== run) return;
      if (queue.length === 0) {
        set({ batch: { ...IDLE_BATCH, phase: 'empty' } });
        return;
      }

      const items: ArrivalItem[] = queue.map((pick) => ({
        id: `u${++itemCounter}`,
        name: pick.file.name,
        size: pick.file.size,
        kind: fileKind(pick.file),
        status: 'queued',
        progress: 0,
        ...(pick.path.length > 0 ? { folder: pick.path.join(' / ') } : {}),
      }));
      const total = queue.length;
      set({ items, visible: true, batch: { phase: 'busy', total, done: 0, failed: 0 } });

      const resolve = folderResolver(folderId);
      const failed: Pick[] = [];
      let done = 0;
      for (const [index, pick] of queue.entries()) {
        const itemId = items[index]?.id ?? '';
        patchItem(itemId, { status: 'uploading' });
        const retry = await deliver(pick, itemId, resolve);
        if (mine !== run) return;
        if (retry === null) {
          done += 1;
          patchItem(itemId, { status: 'arrived', progress: 1 });
        } else {
          failed.push(retry);
          patchItem(itemId, { status: 'failed' });
        }
        set({ batch: { phase: 'busy', total, done, failed: failed.length } });
      }

      failedPicks = failed;
      baseFolder = folderId;
      set({ batch: { phase: failed.length === total ? 'error' : 'done', total, done, failed: failed.length } });
      if (done > 0) useSwarmStore.getState().invalidateKnowledgeGraph();
      if (failed.length === 0) {
        hideTimer = brainUploadClock.current.setTimeout(() => {
          hideTimer = null;
          set(cleared);
        }, ARRIVED_HIDE_MS);
      }
    },

    retryFailed: () =>
      get().uploadIntake(
        failedPicks.filter((pick) => !pick.broken),
        baseFolder,
      ),

    dismiss() {
      cancelHide();
      if (get().batch.phase === 'busy') set({ visible: false });
      else set(cleared);
    },
  };
});

/** Back to no batch, nothing kept for a retry, and any running batch left to stop. */
export function resetBrainUploads(): void {
  run += 1;
  cancelHide();
  failedPicks = [];
  baseFolder = null;
  itemCounter = 0;
  useBrainUploadStore.setState(cleared);
}

onSessionEnd(resetBrainUploads);
