// The user's chosen look of the 3D world, as the cloud keeps it.
import { create } from 'zustand';
import { onSessionEnd } from '../lib/session-end';

interface WorldLookState {
  /** The stored preference as it came, or null when the user has none. */
  look: unknown;
  hydrate(look: unknown): void;
}

export const initialWorldLookState = { look: null } as const;

export const useWorldLookStore = create<WorldLookState>()((set) => ({
  ...initialWorldLookState,
  hydrate: (look) => set({ look: look ?? null }),
}));

onSessionEnd(() => useWorldLookStore.setState(initialWorldLookState));
