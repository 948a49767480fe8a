import { describe, expect, it, vi } from 'vitest';
import { accentOfAgent, WORKER_THEME_ID } from './orb-themes';
import { initialWorldLook, useWorldLookStore, WORLD_LOOK_KEY, type WorldLook } from './world-look-store';

const look = (): WorldLook => {
  const { floorColor, floorSynced, workerColor, workerSynced } = useWorldLookStore.getState();
  return { floorColor, floorSynced, workerColor, workerSynced };
};
const mirrored = () => JSON.parse(localStorage.getItem(WORLD_LOOK_KEY) ?? 'null') as unknown;

const chosen = { floor_color: '#112233', floor_synced: false, worker_color: '#445566', worker_synced: false };

describe('world look', () => {
  it.each([
    [{ floor_color: null }, { ...look0(), floorColor: null }],
    [{ floor_synced: true }, { ...look0(), floorSynced: true }],
    [{ floor_synced: null }, look0()],
    [{ worker_color: '#778899' }, { ...look0(), workerColor: '#778899' }],
    [{}, look0()],
  ])('apply(%j) over a chosen look gives %j, mirrored in snake_case', (partial, expected) => {
    useWorldLookStore.getState().hydrate(chosen);
    useWorldLookStore.getState().apply(partial);
    expect(look()).toEqual(expected);
    expect(mirrored()).toEqual({
      floor_color: expected.floorColor,
      floor_synced: expected.floorSynced,
      worker_color: expected.workerColor,
      worker_synced: expected.workerSynced,
    });
  });

  it.each([
    ['null', null],
    ['text', 'sea'],
    ['a list', ['#112233']],
  ])('hydrates %s as no record: the defaults, and no local copy', (_case, record) => {
    localStorage.setItem(WORLD_LOOK_KEY, JSON.stringify(chosen));
    useWorldLookStore.getState().hydrate(record);
    expect(look()).toEqual(initialWorldLook);
    expect(localStorage.getItem(WORLD_LOOK_KEY)).toBeNull();
  });

  it('fills missing and null fields of a record with the defaults, and keeps the raw record locally', () => {
    const record = { floor_color: '#abcdef', worker_synced: null };
    useWorldLookStore.getState().hydrate(record);
    expect(look()).toEqual({ ...initialWorldLook, floorColor: '#abcdef' });
    expect(mirrored()).toEqual(record);
  });

  it('re-registers the worker theme, and a null worker colour keeps the last one', () => {
    useWorldLookStore.getState().hydrate({ worker_color: '#123456' });
    expect(accentOfAgent(WORKER_THEME_ID)).toBe('#123456');
    useWorldLookStore.getState().apply({ worker_color: '#654321' });
    expect(accentOfAgent(WORKER_THEME_ID)).toBe('#654321');
    useWorldLookStore.getState().apply({ worker_color: null });
    expect(look().workerColor).toBeNull();
    expect(accentOfAgent(WORKER_THEME_ID)).toBe('#654321');
  });

  it.each([
    ['unparsable text', '{"floor_color": ', initialWorldLook, null],
    ['text that is not a record', '"sea"', initialWorldLook, null],
    [
      'the last record',
      JSON.stringify(chosen),
      { floorColor: '#112233', floorSynced: false, workerColor: '#445566', workerSynced: false },
      '#445566',
    ],
  ])('starts from the local copy: %s', async (_case, stored, expected, worker) => {
    localStorage.setItem(WORLD_LOOK_KEY, stored);
    vi.resetModules();
    const store = await import('./world-look-store');
    const themes = await import('./orb-themes');
    const { floorColor, floorSynced, workerColor, workerSynced } = store.useWorldLookStore.getState();
    expect({ floorColor, floorSynced, workerColor, workerSynced }).toEqual(expected);
    expect(themes.accentOfAgent(themes.WORKER_THEME_ID)).toBe(worker ?? '#ff6d00');
  });
});

function look0(): WorldLook {
  return { floorColor: '#112233', floorSynced: false, workerColor: '#445566', workerSynced: false };
}
