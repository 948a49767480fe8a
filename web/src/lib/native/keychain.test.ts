import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { memoryStorage } from '../../test/fakes';
import { invoke } from './bridge';
import { HostError, installFakeBridge, type FakeBridge } from '../../test/fake-bridge';
import { REFRESH_TOKEN_KEY } from '../page/page-storage';
import { createSecureStorage } from './keychain';

describe('secure storage inside the desktop shell', () => {
  let bridge: FakeBridge;
  let keychain: Map<string, string>;
  let failing: Set<string>;

  beforeEach(() => {
    bridge = installFakeBridge();
    keychain = new Map();
    failing = new Set();
    const guard = (cmd: string) => {
      if (failing.has(cmd)) throw new HostError(`${cmd.replace('_', ' ')}: the keyring is locked`);
    };
    bridge.handle('keychain_set', ({ key, value }) => {
      guard('keychain_set');
      keychain.set(String(key), String(value));
      return null;
    });
    bridge.handle('keychain_get', ({ key }) => {
      guard('keychain_get');
      return keychain.get(String(key)) ?? null;
    });
    bridge.handle('keychain_delete', ({ key }) => {
      guard('keychain_delete');
      keychain.delete(String(key));
      return null;
    });
  });

  afterEach(() => bridge.remove());

  function make(initial: Record<string, string> = {}) {
    const storage = memoryStorage(initial);
    const warnings: string[] = [];
    const secure = createSecureStorage({ desktop: true, invoke, storage, warn: (m) => warnings.push(m) });
    return { secure, storage, warnings };
  }

  it('keeps the token in the keychain under olvy_refresh and never in page storage', async () => {
    const { secure, storage } = make();
    await secure.setRefreshToken('r1');
    expect(keychain.get(REFRESH_TOKEN_KEY)).toBe('r1');
    expect(storage.data.size).toBe(0);
    expect(await secure.getRefreshToken()).toBe('r1');
    await secure.deleteRefreshToken();
    expect(keychain.size).toBe(0);
    expect(await secure.getRefreshToken()).toBeNull();
  });

  it('keeps the token in memory for this run when the keychain refuses it, and removes the stale keychain copy', async () => {
    keychain.set(REFRESH_TOKEN_KEY, 'stale');
    failing.add('keychain_set');
    const { secure, storage, warnings } = make();
    await secure.setRefreshToken('r2');
    expect(storage.data.size).toBe(0);
    expect(keychain.has(REFRESH_TOKEN_KEY)).toBe(false);
    expect(await secure.getRefreshToken()).toBe('r2');
    expect(warnings).toEqual(['[secureStorage] keychain_set failed, keeping the token in memory for this run only']);
    expect(warnings.join(' ')).not.toContain('r2');

    // Another run of the page starts with nothing.
    expect(await make().secure.getRefreshToken()).toBeNull();
  });

  it('forgets the in-memory token on delete', async () => {
    failing.add('keychain_set');
    const { secure } = make();
    await secure.setRefreshToken('r3');
    await secure.deleteRefreshToken();
    expect(await secure.getRefreshToken()).toBeNull();
  });

  it('moves a token left in page storage into the keychain on first read', async () => {
    const { secure, storage } = make({ [REFRESH_TOKEN_KEY]: 'left' });
    expect(await secure.getRefreshToken()).toBe('left');
    expect(keychain.get(REFRESH_TOKEN_KEY)).toBe('left');
    expect(storage.get(REFRESH_TOKEN_KEY)).toBeNull();
  });

  it.each([
    [
      'reading',
      'keychain_get',
      (s: ReturnType<typeof make>['secure']) => s.getRefreshToken(),
      '[secureStorage] keychain_get failed',
    ],
    [
      'deleting',
      'keychain_delete',
      (s: ReturnType<typeof make>['secure']) => s.deleteRefreshToken(),
      '[secureStorage] keychain_delete failed',
    ],
  ])('warns and goes on when %s fails', async (_label, cmd, act, warning) => {
    failing.add(cmd);
    const { secure, warnings } = make();
    await expect(act(secure)).resolves.toBeFalsy();
    expect(warnings).toEqual([warning]);
  });
});

describe('secure storage outside the desktop shell', () => {
  it('uses page storage only and never calls the host', async () => {
    const storage = memoryStorage();
    const calls: string[] = [];
    const secure = createSecureStorage({
      desktop: false,
      invoke: (cmd) => {
        calls.push(cmd);
        return Promise.reject(new Error('no host'));
      },
      storage,
      warn: () => {},
    });
    await secure.setRefreshToken('r');
    expect(storage.get(REFRESH_TOKEN_KEY)).toBe('r');
    expect(await secure.getRefreshToken()).toBe('r');
    await secure.deleteRefreshToken();
    expect(storage.get(REFRESH_TOKEN_KEY)).toBeNull();
    expect(calls).toEqual([]);
  });
});
