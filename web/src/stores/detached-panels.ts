// The main window's registry of panels open in windows of their own, as
// "<type>:<id>" keys in the order they were added.
import { create } from 'zustand';

export interface DetachedPanelsState {
  keys: readonly string[];
  addPanel(key: string): void;
  removePanel(key: string): void;
  isDetached(panelType: string, panelId: string): boolean;
}

export const panelKey = (panelType: string, panelId: string) => `${panelType}:${panelId}`;

export const useDetachedPanels = create<DetachedPanelsState>()((set, get) => ({
  keys: [],
  addPanel: (key) => set((state) => (state.keys.includes(key) ? state : { keys: [...state.keys, key] })),
  removePanel: (key) =>
    set((state) => (state.keys.includes(key) ? { keys: state.keys.filter((k) => k !== key) } : state)),
  isDetached: (panelType, panelId) => get().keys.includes(panelKey(panelType, panelId)),
}));

/** The companion ids of the detached chats, in the registry's order. */
export function detachedChatIds(keys: readonly string[]): string[] {
  return keys.filter((key) => key.startsWith('chat:')).map((key) => key.slice('chat:'.length));
}
