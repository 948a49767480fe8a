// The user's chosen look of the 3D world, as the cloud keeps it.
import { create } from 'zustand';

interface WorldLookState {
  /** The stored preference as it came, or null when the user has none. */
  look: unknown;
  hydrate(look: unknown): void;
}

export const useWorldLookStore = create<WorldLookState>()((set) => ({
  look: null,
  hydrate: (look) => set({ look: look ?? null }),
}));
