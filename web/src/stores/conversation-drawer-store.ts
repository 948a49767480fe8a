// Whether the conversation drawer is open. It survives restarts in page
// storage; other surfaces open or close it through two window events.
import { create, type StoreApi, type UseBoundStore } from 'zustand';
import { pageStorage, type KeyValueStorage } from '../lib/page/page-storage';

export const DRAWER_OPEN_KEY = 'olvy_drawer_open';
/** {open: boolean} sets the state. */
export const DRAWER_SET_EVENT = 'olvy:conversation-drawer';
/** Opens the drawer. */
export const DRAWER_OPEN_EVENT = 'olvy-drawer-open';

export interface ConversationDrawerState {
  open: boolean;
  setOpen(open: boolean): void;
  toggle(): void;
}

/** Only a stored "0" starts closed; storage that cannot be read reads as nothing stored. */
export function createConversationDrawerStore(
  storage: KeyValueStorage = pageStorage,
): UseBoundStore<StoreApi<ConversationDrawerState>> {
  return create<ConversationDrawerState>()((set, get) => ({
    open: storage.get(DRAWER_OPEN_KEY) !== '0',
    setOpen(open) {
      if (open === get().open) return;
      storage.set(DRAWER_OPEN_KEY, open ? '1' : '0');
      set({ open });
    },
    toggle() {
      get().setOpen(!get().open);
    },
  }));
}

export const useConversationDrawerStore = createConversationDrawerStore();

/** Listens for the two drawer events on `target`; returns what stops listening. */
export function followDrawerEvents(
  target: EventTarget = window,
  store: Pick<StoreApi<ConversationDrawerState>, 'getState'> = useConversationDrawerStore,
): () => void {
  const onSet = (event: Event) => {
    const open = (event as CustomEvent<{ open?: unknown } | null>).detail?.open;
    if (typeof open === 'boolean') store.getState().setOpen(open);
  };
  const onOpen = () => store.getState().setOpen(true);
  target.addEventListener(DRAWER_SET_EVENT, onSet);
  target.addEventListener(DRAWER_OPEN_EVENT, onOpen);
  return () => {
    target.removeEventListener(DRAWER_SET_EVENT, onSet);
    target.removeEventListener(DRAWER_OPEN_EVENT, onOpen);
  };
}
