// Voice settings of the page. Only the push-to-talk flag that the start-up
// restore sets so far.
import { create } from 'zustand';
import { onSessionEnd } from '../lib/session-end';

interface VoiceState {
  pushToTalk: boolean;
  setPushToTalk(on: boolean): void;
}

export const initialVoiceState = { pushToTalk: false } as const;

export const useVoiceStore = create<VoiceState>()((set) => ({
  ...initialVoiceState,
  setPushToTalk: (on) => set({ pushToTalk: on }),
}));

onSessionEnd(() => useVoiceStore.setState(initialVoiceState));
