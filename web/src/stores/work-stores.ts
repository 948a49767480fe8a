// The state of the main assistant's work that several views show: the stage
// it has reached, a short log of what helpers, routines and integrations did,
// and the routines running now.
import { create } from 'zustand';
import { systemClock, type Clock } from '../lib/clock';
import { onSessionEnd } from '../lib/session-end';
import { clampStage } from '../lib/work-stages/process-stages';

/** Where these stores read the time; tests put a manual clock here. */
export const workClock: { current: Clock } = { current: systemClock };

// --- Stage -----------------------------------------------------------------------

export interface StageFields {
  /** Index into the stage table, or none. */
  stage: number | null;
  /** The piece of work the stage belongs to. */
  taskId: string | null;
  /** ms */
  changedAt: number;
}

export interface StageState extends StageFields {
  setStage(taskId: string | null, n: number): void;
  /** Only forward within one piece of work; a new piece of work starts anywhere. */
  advanceTo(taskId: string | null, n: number): void;
  /** Without a task id, or with the stored one: no stage. */
  clear(taskId?: string | null): void;
}

export const initialStageFields = (): StageFields => ({ stage: null, taskId: null, changedAt: 0 });

export const useStageStore = create<StageState>()((set, get) => ({
  ...initialStageFields(),
  setStage: (taskId, n) => set({ taskId, stage: clampStage(n), changedAt: workClock.current.now() }),
  advanceTo: (taskId, n) => {
    const stage = clampStage(n);
    const current = get();
    if (current.taskId === taskId && current.stage !== null && current.stage >= stage) return;
    set({ taskId, stage, changedAt: workClock.current.now() });
  },
  clear: (taskId) => {
    if (taskId !== undefined && taskId !== get().taskId) return;
    set({ stage: null, taskId: null, changedAt: workClock.current.now() });
  },
}));

// --- Activity log ----------------------------------------------------------------

export const ACTIVITY_LOG_LIMIT = 24;

export interface ActivityEntry {
  readonly id: string;
  /** ms */
  readonly at: number;
  readonly verb: string;
  readonly text: string;
  readonly stage: number | null;
}

export interface ActivityLogState {
  /** Oldest first. */
  entries: readonly ActivityEntry[];
  push(entry: ActivityEntry): void;
  pushMany(entries: readonly ActivityEntry[]): void;
  clear(): void;
}

export const useActivityLogStore = create<ActivityLogState>()((set, get) => {
  const append = (incoming: readonly ActivityEntry[]) => {
    const entries = get().entries;
    const seen = new Set(entries.map((entry) => entry.id));
    const fresh: ActivityEntry[] = [];
    for (const entry of incoming) {
      if (seen.has(entry.id)) continue;
      seen.add(entry.id);
      fresh.push(entry);
    }
    if (fresh.length === 0) return;
    set({ entries: [...entries, ...fresh].slice(-ACTIVITY_LOG_LIMIT) });
  };
  return {
    entries: [],
    push: (entry) => append([entry]),
    pushMany: append,
    clear: () => set({ entries: [] }),
  };
});

// --- Running routines ------------------------------------------------------------

export interface RunningRoutinesState {
  /** Routine id -> when it started (ms). */
  running: Readonly<Record<string, number>>;
  start(id: string, at?: number): void;
  end(id: string): void;
}

export const useRunningRoutinesStore = create<RunningRoutinesState>()((set, get) => ({
  running: {},
  start: (id, at) => {
    if (id in get().running) return;
    set({ running: { ...get().running, [id]: at ?? workClock.current.now() } });
  },
  end: (id) => {
    if (!(id in get().running)) return;
    const running = { ...get().running };
    delete running[id];
    set({ running });
  },
}));

const resetStage = () => useStageStore.setState(initialStageFields());
const resetActivityLog = () => useActivityLogStore.setState({ entries: [] });
const resetRunningRoutines = () => useRunningRoutinesStore.setState({ running: {} });

onSessionEnd(resetStage);
onSessionEnd(resetActivityLog);
onSessionEnd(resetRunningRoutines);

export function resetWorkStores(): void {
  resetStage();
  resetActivityLog();
  resetRunningRoutines();
}
