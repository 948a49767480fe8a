// Whether the first-run setup holds the screen, and whether it has finished
// this session; cleared when the session ends.
import { create } from 'zustand';
import { onSessionEnd } from '../../../lib/session-end';

interface FirstRunState {
  owns: boolean;
  done: boolean;
  /** Taken again after a reload past the goals: the setup starts at the machine step. */
  resumed: boolean;
  take(resumed?: boolean): void;
  finish(): void;
}

export const useFirstRunStore = create<FirstRunState>()((set) => ({
  owns: false,
  done: false,
  resumed: false,
  take: (resumed = false) => set({ owns: true, done: false, resumed }),
  finish: () => set({ done: true }),
}));

onSessionEnd(() => useFirstRunStore.setState({ owns: false, done: false, resumed: false }));
