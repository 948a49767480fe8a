// Chat state of the signed-in user. Only what sign-out needs so far: the chat
// views add their fields and actions here.
import { create } from 'zustand';

interface ChatState {
  /** Clears all chat state; called at sign-out. */
  reset(): void;
}

export const useChatStore = create<ChatState>()(() => ({
  reset: () => {},
}));
