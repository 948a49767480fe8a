// Voice settings of the page. Only the push-to-talk flag that the start-up
// restore sets so far.
import { create } from 'zustand';

interface VoiceState {
  pushToTalk: boolean;
  setPushToTalk(on: boolean): void;
}

export const useVoiceStore = create<VoiceState>()((set) => ({
  pushToTalk: false,
  setPushToTalk: (on) => set({ pushToTalk: on }),
}));
