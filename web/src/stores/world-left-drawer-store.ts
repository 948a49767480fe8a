// Which tab of the world HUD's left drawer is open, remembered across runs.
import { create } from 'zustand';
import { pageStorage, type KeyValueStorage } from '../lib/page/page-storage';

export const WORLD_LEFT_DRAWER_KEY = 'olvy_world_left_drawer';

export const WORLD_LEFT_TABS = [
  'horizon',
  'companions',
  'schedule',
  'integrations',
  'applications',
  'artifacts',
] as const;
export type WorldLeftTab = (typeof WORLD_LEFT_TABS)[number];

export interface WorldLeftDrawer {
  readonly open: boolean;
  readonly tab: WorldLeftTab;
}

export type WorldLeftDrawerAction =
  | { readonly type: 'toggle-tab'; readonly tab: WorldLeftTab }
  | { readonly type: 'open-tab'; readonly tab: WorldLeftTab }
  | { readonly type: 'close' };

export const defaultWorldLeftDrawer: WorldLeftDrawer = { open: true, tab: 'schedule' };

/** Tab ids of earlier versions and the tab that took their place. */
const OLDER_TABS: Readonly<Record<string, WorldLeftTab>> = {
  activity: 'horizon',
  tasks: 'horizon',
  pulse: 'horizon',
  reports: 'horizon',
  apps: 'applications',
  calendar: 'schedule',
};

const isTab = (value: unknown): value is WorldLeftTab =>
  typeof value === 'string' && (WORLD_LEFT_TABS as readonly string[]).includes(value);

export function worldLeftDrawerReducer(state: WorldLeftDrawer, action: WorldLeftDrawerAction): WorldLeftDrawer {
  switch (action.type) {
    case 'toggle-tab':
      if (state.open && state.tab === action.tab) return { ...state, open: false };
      return { open: true, tab: action.tab };
    case 'open-tab':
      return state.open && state.tab === action.tab ? state : { open: true, tab: action.tab };
    case 'close':
      return state.open ? { ...state, open: false } : state;
  }
}

/** The stored drawer; it always starts open. */
export function loadWorldLeftDrawer(storage: KeyValueStorage = pageStorage): WorldLeftDrawer {
  try {
    const stored: unknown = JSON.parse(storage.get(WORLD_LEFT_DRAWER_KEY) ?? 'null');
    const tab = typeof stored === 'object' && stored !== null ? (stored as { tab?: unknown }).tab : undefined;
    if (isTab(tab)) return { open: true, tab };
    if (typeof tab === 'string' && Object.hasOwn(OLDER_TABS, tab)) return { open: true, tab: OLDER_TABS[tab]! };
  } catch {
    // Unreadable: the default.
  }
  return defaultWorldLeftDrawer;
}

interface WorldLeftDrawerState extends WorldLeftDrawer {
  dispatch(action: WorldLeftDrawerAction): void;
  toggleTab(tab: WorldLeftTab): void;
  openTab(tab: WorldLeftTab): void;
  close(): void;
}

export const useWorldLeftDrawerStore = create<WorldLeftDrawerState>()((set, get) => {
  const dispatch = (action: WorldLeftDrawerAction) => {
    const { open, tab } = get();
    const next = worldLeftDrawerReducer({ open, tab }, action);
    if (next.open === open && next.tab === tab) return;
    set(next);
    pageStorage.set(WORLD_LEFT_DRAWER_KEY, JSON.stringify({ open: next.open, tab: next.tab }));
  };
  return {
    ...loadWorldLeftDrawer(),
    dispatch,
    toggleTab: (tab) => dispatch({ type: 'toggle-tab', tab }),
    openTab: (tab) => dispatch({ type: 'open-tab', tab }),
    close: () => dispatch({ type: 'close' }),
  };
});
