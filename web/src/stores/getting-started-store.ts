// What the getting-started surfaces share with the rest of the page: the
// helper bubble's arming, which overlay is open ("tour", "first_task") and a
// counter that asks the checklist to come back.
import { create } from 'zustand';

/** Raised on the window to bring the getting-started checklist back. */
export const OPEN_GETTING_STARTED_EVENT = 'olvy-open-getting-started';

interface GettingStartedState {
  helperArmed: boolean;
  overlay: string | null;
  reopenNonce: number;
  armHelper(): void;
  disarmHelper(): void;
  openOverlay(name: string): void;
  closeOverlay(): void;
  reopen(): void;
}

export const useGettingStartedStore = create<GettingStartedState>()((set) => ({
  helperArmed: false,
  overlay: null,
  reopenNonce: 0,
  armHelper: () => set({ helperArmed: true }),
  disarmHelper: () => set({ helperArmed: false }),
  openOverlay: (overlay) => set({ overlay }),
  closeOverlay: () => set({ overlay: null }),
  reopen: () => set((state) => ({ reopenNonce: state.reopenNonce + 1 })),
}));
