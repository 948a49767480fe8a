// The team member selected on the configuration board. It outlives view
// switches for the browser session (session storage), and the member's
// configuration dialog opens from it; clearing it closes the dialog.
import { create } from 'zustand';
import { guardedStorage, type KeyValueStorage } from '../lib/page/page-storage';
import { onSessionEnd } from '../lib/session-end';

export const SELECTED_NODE_KEY = 'olvy_config_selected_node';

export const sessionPageStorage: KeyValueStorage = guardedStorage(() => globalThis.sessionStorage);

interface ConfigSelectionState {
  selectedId: string | null;
  select(id: string | null): void;
}

export const useConfigSelectionStore = create<ConfigSelectionState>()((set) => ({
  selectedId: sessionPageStorage.get(SELECTED_NODE_KEY),
  select(id) {
    if (id) sessionPageStorage.set(SELECTED_NODE_KEY, id);
    else sessionPageStorage.remove(SELECTED_NODE_KEY);
    set({ selectedId: id });
  },
}));

/** Reads the stored selection again (a new page, or after a test cleared storage). */
export const reloadConfigSelection = () =>
  useConfigSelectionStore.setState({ selectedId: sessionPageStorage.get(SELECTED_NODE_KEY) });

onSessionEnd(() => useConfigSelectionStore.getState().select(null));
