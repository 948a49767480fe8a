// The user's world regions, loaded once at start and kept; five defaults on a
// pentagon until the cloud answers with the user's own.
import { create } from 'zustand';
import { api } from '../lib/cloud/api';
import { onSessionEnd } from '../lib/session-end';

export interface WorldRegion {
  readonly id: string;
  readonly name: string;
  readonly color: string;
  readonly center: readonly [number, number];
  readonly fileCount: number;
  readonly seed: number;
  readonly viewMode: string;
  readonly mountains: readonly unknown[];
}

interface RegionState {
  regions: readonly WorldRegion[];
  /** Bumped by every load that replaces the regions, and from outside when knowledge entries arrive. */
  version: number;
  loaded: boolean;
  loadFromAPI(): Promise<void>;
}

const round1 = (value: number) => Math.round(value * 10) / 10 + 0;

/** Centre i of the pentagon of radius 8, starting at the top; coordinates to one decimal. */
export function regionCenter(i: number): readonly [number, number] {
  const angle = (2 * Math.PI * i) / 5 - Math.PI / 2;
  return [round1(Math.cos(angle) * 8), round1(Math.sin(angle) * 8)];
}

const DEFAULTS = [
  ['work', 'Work', '#FF6D00'],
  ['creative', 'Creative', '#8338ec'],
  ['knowledge', 'Knowledge', '#4fc3f7'],
  ['code', 'Code', '#10b981'],
  ['personal', 'Personal', '#ff8c42'],
] as const;

export const defaultRegions = (): WorldRegion[] =>
  DEFAULTS.map(([id, name, color], i) => ({
    id,
    name,
    color,
    center: regionCenter(i),
    fileCount: 0,
    seed: i + 1,
    viewMode: 'composite',
    mountains: [],
  }));

const text = (value: unknown): string | undefined => (typeof value === 'string' && value !== '' ? value : undefined);

function regionFrom(value: unknown, l: number): WorldRegion {
  const raw = typeof value === 'object' && value !== null ? (value as Record<string, unknown>) : {};
  return {
    id: text(raw.id) ?? `region-${l}`,
    name: text(raw.name) ?? '',
    color: text(raw.color) ?? DEFAULTS[l % DEFAULTS.length]![2],
    center: regionCenter(l % 12),
    fileCount: typeof raw.file_count === 'number' ? raw.file_count : 0,
    seed: l + 1,
    viewMode: text(raw.view_mode) ?? 'composite',
    mountains: Array.isArray(raw.mountains) ? raw.mountains : [],
  };
}

export const initialRegionState = () => ({ regions: defaultRegions(), version: 0, loaded: false });

export const useRegionStore = create<RegionState>()((set) => ({
  ...initialRegionState(),

  async loadFromAPI() {
    try {
      const answer = await api.world.listRegions<unknown>();
      if (Array.isArray(answer) && answer.length > 0) {
        set((state) => ({ regions: answer.map(regionFrom), loaded: true, version: state.version + 1 }));
        return;
      }
    } catch {
      // The defaults stand.
    }
    set({ loaded: true });
  },
}));

onSessionEnd(() => useRegionStore.setState(initialRegionState()));
