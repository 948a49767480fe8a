// The user's chosen look of the world: the sea floor's colour and the worker
// orbs' colour, each either chosen or following the companion's colour. The
// cloud keeps it in the preferences (`world_look`, snake_case); the raw record
// is mirrored in page storage so the next start shows it before the cloud answers.
import { create } from 'zustand';
import { onSessionEnd } from '../lib/session-end';
import { pageStorage } from '../lib/page/page-storage';
import { registerTheme, themeFromColor, WORKER_THEME_ID } from './orb-themes';

export const WORLD_LOOK_KEY = 'olvy_world_look';

/** The record as the cloud keeps it; every field may be missing. */
export interface WorldLookRecord {
  floor_color?: string | null;
  floor_synced?: boolean | null;
  worker_color?: string | null;
  worker_synced?: boolean | null;
}

export interface WorldLook {
  /** null: none chosen. */
  readonly floorColor: string | null;
  /** The floor follows the companion's colour; `floorColor` applies only when false. */
  readonly floorSynced: boolean;
  readonly workerColor: string | null;
  readonly workerSynced: boolean;
}

interface WorldLookState extends WorldLook {
  /** Replaces the whole look; null or a record that is not an object counts as none. */
  hydrate(record: unknown): void;
  /** Merges a partial record: a colour key that is present (null too) replaces, a flag only when not null. */
  apply(partial: WorldLookRecord): void;
}

export const initialWorldLook: WorldLook = {
  floorColor: null,
  floorSynced: true,
  workerColor: null,
  workerSynced: true,
};

const asRecord = (value: unknown): WorldLookRecord | null =>
  typeof value === 'object' && value !== null && !Array.isArray(value) ? (value as WorldLookRecord) : null;

const colorOf = (value: unknown) => (typeof value === 'string' ? value : null);
const flagOf = (value: unknown) => (typeof value === 'boolean' ? value : true);

export function normalizeWorldLook(record: WorldLookRecord | null): WorldLook {
  return {
    floorColor: colorOf(record?.floor_color),
    floorSynced: flagOf(record?.floor_synced),
    workerColor: colorOf(record?.worker_color),
    workerSynced: flagOf(record?.worker_synced),
  };
}

const toRecord = (look: WorldLook): WorldLookRecord => ({
  floor_color: look.floorColor,
  floor_synced: look.floorSynced,
  worker_color: look.workerColor,
  worker_synced: look.workerSynced,
});

// A null colour leaves the last worker theme in place until the next start.
function registerWorkerTheme(look: WorldLook) {
  if (look.workerColor !== null) registerTheme(WORKER_THEME_ID, themeFromColor(look.workerColor));
}

function storedLook(): WorldLook {
  const text = pageStorage.get(WORLD_LOOK_KEY);
  if (text === null) return initialWorldLook;
  try {
    return normalizeWorldLook(asRecord(JSON.parse(text)));
  } catch {
    return initialWorldLook;
  }
}

export const useWorldLookStore = create<WorldLookState>()((set, get) => ({
  ...initialWorldLook,

  hydrate(value) {
    const record = asRecord(value);
    if (record) pageStorage.set(WORLD_LOOK_KEY, JSON.stringify(record));
    else pageStorage.remove(WORLD_LOOK_KEY);
    const look = normalizeWorldLook(record);
    set(look);
    registerWorkerTheme(look);
  },

  apply(partial) {
    const current = get();
    const has = (key: keyof WorldLookRecord) => Object.prototype.hasOwnProperty.call(partial, key);
    const look: WorldLook = {
      floorColor: has('floor_color') ? colorOf(partial.floor_color) : current.floorColor,
      floorSynced: typeof partial.floor_synced === 'boolean' ? partial.floor_synced : current.floorSynced,
      workerColor: has('worker_color') ? colorOf(partial.worker_color) : current.workerColor,
      workerSynced: typeof partial.worker_synced === 'boolean' ? partial.worker_synced : current.workerSynced,
    };
    pageStorage.set(WORLD_LOOK_KEY, JSON.stringify(toRecord(look)));
    set(look);
    registerWorkerTheme(look);
  },
}));

// The mirror of the last run until the cloud's record arrives.
const restored = storedLook();
useWorldLookStore.setState(restored);
registerWorkerTheme(restored);

onSessionEnd(() => useWorldLookStore.setState(initialWorldLook));
