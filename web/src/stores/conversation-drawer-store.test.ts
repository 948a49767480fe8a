// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { guardedStorage } from '../lib/page/page-storage';
import { memoryStorage } from '../test/fakes';
import {
  createConversationDrawerStore,
  DRAWER_OPEN_EVENT,
  DRAWER_OPEN_KEY,
  DRAWER_SET_EVENT,
  followDrawerEvents,
} from './conversation-drawer-store';

describe('the conversation drawer store', () => {
  it.each([
    ['0', false],
    ['1', true],
    ['x', true],
    [null, true],
  ])('stored %s starts open: %s', (stored, open) => {
    const storage = memoryStorage();
    if (stored !== null) storage.set(DRAWER_OPEN_KEY, stored);
    expect(createConversationDrawerStore(storage).getState().open).toBe(open);
  });

  it('starts open when storage throws on every access', () => {
    const throwing = {
      getItem: () => {
        throw new Error('denied');
      },
      setItem: () => {
        throw new Error('denied');
      },
      removeItem: () => {
        throw new Error('denied');
      },
    } as unknown as Storage;
    const store = createConversationDrawerStore(guardedStorage(() => throwing));
    expect(store.getState().open).toBe(true);
    store.getState().toggle();
    expect(store.getState().open).toBe(false);
  });

  it('writes "1" on opening and "0" on closing, only when the state changes', () => {
    const storage = memoryStorage();
    storage.set(DRAWER_OPEN_KEY, '0');
    const store = createConversationDrawerStore(storage);
    store.getState().setOpen(true);
    expect(storage.get(DRAWER_OPEN_KEY)).toBe('1');
    store.getState().toggle();
    expect([store.getState().open, storage.get(DRAWER_OPEN_KEY)]).toEqual([false, '0']);
    storage.set(DRAWER_OPEN_KEY, 'kept');
    store.getState().setOpen(false);
    expect(storage.get(DRAWER_OPEN_KEY)).toBe('kept');
  });

  it.each<[string, string, boolean, Event]>([
    ['set to closed', '1', false, new CustomEvent(DRAWER_SET_EVENT, { detail: { open: false } })],
    ['set to open', '0', true, new CustomEvent(DRAWER_SET_EVENT, { detail: { open: true } })],
    ['set without a boolean', '0', false, new CustomEvent(DRAWER_SET_EVENT, { detail: { open: 'yes' } })],
    ['set without detail', '1', true, new CustomEvent(DRAWER_SET_EVENT)],
    ['open', '0', true, new Event(DRAWER_OPEN_EVENT)],
  ])('the window event "%s", stored %s, leaves it open: %s', (_name, stored, open, event) => {
    const store = createConversationDrawerStore(memoryStorage({ [DRAWER_OPEN_KEY]: stored }));
    const target = new EventTarget();
    const stop = followDrawerEvents(target, store);
    target.dispatchEvent(event);
    stop();
    target.dispatchEvent(new CustomEvent(DRAWER_SET_EVENT, { detail: { open: !open } }));
    expect(store.getState().open).toBe(open);
  });
});
