import { act, renderHook } from '@testing-library/react';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { UPDATE_DECLINED_KEY, type KeyValueStorage } from '../../../lib/page/page-storage';
import type { UpdateInfo } from '../update-info';
import type { UpdateWatchHandlers } from './update-watcher';
import { useUpdatePrompt } from './use-update-prompt';

const watch = vi.hoisted(() => ({ handlers: null as UpdateWatchHandlers | null }));
vi.mock('./update-watcher', () => ({
  startUpdateWatch: (handlers: UpdateWatchHandlers) => {
    watch.handlers = handlers;
    return () => {};
  },
}));

function memoryStorage(): KeyValueStorage {
  const values = new Map<string, string>();
  return {
    get: (key) => values.get(key) ?? null,
    set: (key, value) => void values.set(key, value),
    remove: (key) => void values.delete(key),
  };
}

const release = (version: string, kind: UpdateInfo['kind'] = 'available'): UpdateInfo => ({
  kind,
  version,
  notes: '',
  date: '',
  install: () => Promise.resolve(),
});

function launchCheckFinds(info: UpdateInfo) {
  act(() => watch.handlers?.onLaunch(info));
}

describe('the update prompt after "Later"', () => {
  let storage: KeyValueStorage;
  beforeEach(() => {
    storage = memoryStorage();
    watch.handlers = null;
  });

  it('opens the dialog for a release found at launch', () => {
    const { result } = renderHook(() => useUpdatePrompt(storage));
    launchCheckFinds(release('2.0.13'));
    expect(result.current).toMatchObject({ open: true, info: { version: '2.0.13' } });
  });

  it.each([
    // put off, found after the reload, dialog opens
    ['2.0.13', release('2.0.13'), false],
    ['2.0.13', release('2.0.14'), true],
    ['2.0.13', release('2.0.13', 'whatsnew'), true],
  ])('having put off %s, a reloaded page finding %o opens the dialog: %s', (putOff, found, opens) => {
    const first = renderHook(() => useUpdatePrompt(storage));
    launchCheckFinds(release(putOff));
    act(() => first.result.current.setOpen(false));
    expect(storage.get(UPDATE_DECLINED_KEY)).toBe(putOff);
    first.unmount();

    const reloaded = renderHook(() => useUpdatePrompt(storage));
    launchCheckFinds(found);
    // The release is still offered: its pill shows while the dialog is closed.
    expect(reloaded.result.current.info?.version).toBe(found.version);
    expect(reloaded.result.current.open).toBe(opens);
  });

  it('does not put off what is new when its dialog closes', () => {
    const { result } = renderHook(() => useUpdatePrompt(storage));
    launchCheckFinds(release('2.0.13', 'whatsnew'));
    act(() => result.current.setOpen(false));
    expect(storage.get(UPDATE_DECLINED_KEY)).toBeNull();
  });
});
