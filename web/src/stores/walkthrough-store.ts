// The guided tour's place: whether it runs, which step it shows and how many
// there are (the finale included). Skipping or finishing marks the tour done
// for the signed-in user only, so another account on this machine still gets it.
import { create } from 'zustand';
import { pageStorage, type KeyValueStorage } from '../lib/page/page-storage';
import { useAuthStore } from './auth-store';

const completedKey = (userId: string) => `olvy_walkthrough_completed_${userId}`;

function currentUserId(): string {
  const id = useAuthStore.getState().user?.id;
  return typeof id === 'string' && id !== '' ? id : 'unknown';
}

/** True when the signed-in user (or "unknown") has skipped or finished the tour; unreadable storage is false. */
export function walkthroughCompleted(storage: KeyValueStorage = pageStorage, userId = currentUserId()): boolean {
  return storage.get(completedKey(userId)) === 'true';
}

export function markWalkthroughCompleted(storage: KeyValueStorage = pageStorage, userId = currentUserId()): void {
  storage.set(completedKey(userId), 'true');
}

interface WalkthroughState {
  active: boolean;
  stepIndex: number;
  totalSteps: number;
  start(): void;
  setTotal(total: number): void;
  next(): void;
  back(): void;
  goTo(index: number): void;
  skip(): void;
  finish(): void;
}

export const useWalkthroughStore = create<WalkthroughState>()((set, get) => {
  const end = () => {
    markWalkthroughCompleted();
    set({ active: false, stepIndex: 0 });
  };
  return {
    active: false,
    stepIndex: 0,
    totalSteps: 0,
    start: () => set({ active: true, stepIndex: 0 }),
    setTotal: (totalSteps) => set({ totalSteps }),
    next: () => {
      const { stepIndex, totalSteps } = get();
      if (totalSteps > 0 && stepIndex >= totalSteps - 1) end();
      else set({ stepIndex: stepIndex + 1 });
    },
    back: () => set({ stepIndex: Math.max(0, get().stepIndex - 1) }),
    goTo: (stepIndex) => set({ stepIndex }),
    skip: end,
    finish: end,
  };
});
