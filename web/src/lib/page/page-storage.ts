// Page storage (localStorage) with every access guarded: storage that is
// missing or throws (privacy modes, a full quota) counts as empty, and writes
// that throw are dropped.

export interface KeyValueStorage {
  get(key: string): string | null;
  set(key: string, value: string): void;
  remove(key: string): void;
}

export const SESSION_TOKEN_KEY = 'olvy_jwt';
export const REFRESH_TOKEN_KEY = 'olvy_refresh';
export const USER_KEY = 'olvy_user';
export const ONBOARDING_CACHE_KEY = 'olvy_onboarding_cache';
export const DEVICE_ID_KEY = 'olvy_device_id';
/** The dashboard a dashboard view shows, written by whoever opens one. */
export const ACTIVE_DASHBOARD_KEY = 'olvy_active_dashboard';
/** A version whose release notes need no showing. */
export const WHATSNEW_SEEN_KEY = 'olvy:whatsnew-seen';
/** A release the user put off ("Later"): its dialog is not opened again until the program restarts. */
export const UPDATE_DECLINED_KEY = 'olvy:update-declined';

export function guardedStorage(backing: () => Storage | undefined): KeyValueStorage {
  return {
    get(key) {
      try {
        return backing()?.getItem(key) ?? null;
      } catch {
        return null;
      }
    },
    set(key, value) {
      try {
        backing()?.setItem(key, value);
      } catch {
        // Dropped: a page that cannot store keeps running on what it has in memory.
      }
    },
    remove(key) {
      try {
        backing()?.removeItem(key);
      } catch {
        // Dropped, as above.
      }
    },
  };
}

/** The page's own localStorage, looked up on each access. */
export const pageStorage: KeyValueStorage = guardedStorage(() => globalThis.localStorage);

/**
 * The page's sessionStorage, looked up on each access: it outlives a reload of
 * the page but not the program, whose next start opens a fresh web view.
 */
export const pageSessionStorage: KeyValueStorage = guardedStorage(() => globalThis.sessionStorage);
