// Where the refresh token lives. Inside the desktop shell: the keychain,
// through the host's keychain commands. Should the keychain refuse a write,
// the token is kept in memory for this run only: page storage is readable by
// any script in the page and must never hold it inside the shell. Outside the
// shell there is no keychain, so page storage is the only place.
import { invoke } from './bridge';
import { isDesktopShell } from './native-call';
import { pageStorage, REFRESH_TOKEN_KEY, type KeyValueStorage } from '../page/page-storage';

export interface SecureStorage {
  setRefreshToken(token: string): Promise<void>;
  /** The token, or null when none is kept or it cannot be read. Never rejects. */
  getRefreshToken(): Promise<string | null>;
  /** Removes every copy. Never rejects. */
  deleteRefreshToken(): Promise<void>;
}

export interface SecureStorageDeps {
  readonly desktop: boolean;
  readonly invoke: <T>(cmd: string, args: Record<string, unknown>) => Promise<T>;
  readonly storage: KeyValueStorage;
  readonly warn: (message: string) => void;
}

const PREFIX = '[secureStorage]';

export function createSecureStorage(deps: SecureStorageDeps): SecureStorage {
  const { storage } = deps;
  // Inside the shell only: the token of this run when the keychain refused it.
  let inMemory: string | null = null;

  async function setRefreshToken(token: string): Promise<void> {
    if (!deps.desktop) {
      storage.set(REFRESH_TOKEN_KEY, token);
      return;
    }
    // A copy left in page storage by an earlier build is removed in every case.
    storage.remove(REFRESH_TOKEN_KEY);
    try {
      await deps.invoke('keychain_set', { key: REFRESH_TOKEN_KEY, value: token });
      inMemory = null;
    } catch {
      deps.warn(`${PREFIX} keychain_set failed, keeping the token in memory for this run only`);
      inMemory = token;
      // No older keychain value may outlive the one we could not write.
      await deps.invoke('keychain_delete', { key: REFRESH_TOKEN_KEY }).catch(() => {});
    }
  }

  async function getRefreshToken(): Promise<string | null> {
    if (!deps.desktop) return storage.get(REFRESH_TOKEN_KEY);
    const left = storage.get(REFRESH_TOKEN_KEY);
    if (left) {
      await setRefreshToken(left);
      return left;
    }
    if (inMemory !== null) return inMemory;
    try {
      const value = await deps.invoke<unknown>('keychain_get', { key: REFRESH_TOKEN_KEY });
      return typeof value === 'string' && value !== '' ? value : null;
    } catch {
      deps.warn(`${PREFIX} keychain_get failed`);
      return null;
    }
  }

  async function deleteRefreshToken(): Promise<void> {
    inMemory = null;
    storage.remove(REFRESH_TOKEN_KEY);
    if (!deps.desktop) return;
    try {
      await deps.invoke('keychain_delete', { key: REFRESH_TOKEN_KEY });
    } catch {
      deps.warn(`${PREFIX} keychain_delete failed`);
    }
  }

  return { setRefreshToken, getRefreshToken, deleteRefreshToken };
}

/** The page's secure storage. */
export const secureStorage: SecureStorage = createSecureStorage({
  get desktop() {
    return isDesktopShell();
  },
  invoke,
  storage: pageStorage,
  warn: (message) => console.warn(message),
});
