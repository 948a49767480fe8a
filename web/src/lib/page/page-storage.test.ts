// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { guardedStorage } from './page-storage';

describe('guarded page storage', () => {
  it('counts storage that throws as empty and drops writes that throw', () => {
    const throwing = {
      getItem: () => {
        throw new Error('denied');
      },
      setItem: () => {
        throw new Error('quota');
      },
      removeItem: () => {
        throw new Error('denied');
      },
    } as unknown as Storage;
    const storage = guardedStorage(() => throwing);
    expect(storage.get('k')).toBeNull();
    expect(() => storage.set('k', 'v')).not.toThrow();
    expect(() => storage.remove('k')).not.toThrow();
  });

  it('counts missing storage as empty', () => {
    const storage = guardedStorage(() => undefined);
    storage.set('k', 'v');
    expect(storage.get('k')).toBeNull();
  });
});
