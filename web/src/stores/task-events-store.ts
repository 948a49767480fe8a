// The recent task events, loaded once per page. `connected` and
// `lastHeartbeat` stay as they start: no live feed of task events exists.
import { create } from 'zustand';
import { fetchTaskEvents, type TaskEvent } from '../lib/activity/task-feed';
import { onSessionEnd } from '../lib/session-end';

export const MAX_TASK_EVENTS = 200;

interface TaskEventsFields {
  readonly events: readonly TaskEvent[];
  readonly connected: false;
  readonly lastHeartbeat: null;
}

export interface TaskEventsState extends TaskEventsFields {
  /** Loads the events unless already loaded (or loading) since the last disconnect. */
  connect(): Promise<void>;
  /** Lets the next `connect` load again. */
  disconnect(): void;
}

const initialFields = (): TaskEventsFields => ({ events: [], connected: false, lastHeartbeat: null });

// Only the latest load's answer is kept; a session end drops the one in flight.
let latestLoad = 0;
let loaded = false;

export const useTaskEventsStore = create<TaskEventsState>()((set) => ({
  ...initialFields(),
  connect: async () => {
    if (loaded) return;
    loaded = true;
    const mine = ++latestLoad;
    try {
      const { events } = await fetchTaskEvents();
      if (mine === latestLoad) set({ events: events.slice(0, MAX_TASK_EVENTS) });
    } catch {
      // A failed load keeps the events held before; the next connection tries again.
    }
  },
  disconnect: () => {
    loaded = false;
  },
}));

/** Connects the store, answering what disconnects it: the shell's hold on the events while it is up. */
export function connectTaskEvents(): () => void {
  const store = useTaskEventsStore.getState();
  void store.connect();
  return store.disconnect;
}

export function resetTaskEventsStore(): void {
  latestLoad += 1;
  loaded = false;
  useTaskEventsStore.setState(initialFields());
}

onSessionEnd(resetTaskEventsStore);
