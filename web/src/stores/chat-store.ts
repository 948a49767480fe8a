// Chat state of the signed-in user. Only what sign-out needs so far: the chat
// views add their fields and actions here.
import { create } from 'zustand';
import { onSessionEnd } from '../lib/session-end';

interface ChatState {
  /** Clears all chat state; runs at every session end. */
  reset(): void;
}

export const useChatStore = create<ChatState>()(() => ({
  reset: () => {},
}));

onSessionEnd(() => useChatStore.getState().reset());
