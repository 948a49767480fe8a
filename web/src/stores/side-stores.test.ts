import { describe, expect, it, vi } from 'vitest';
import { memoryStorage } from '../test/fakes';
import { useStageAreaStore } from './stage-area-store';
import {
  defaultWorldLeftDrawer,
  loadWorldLeftDrawer,
  useWorldLeftDrawerStore,
  WORLD_LEFT_DRAWER_KEY,
  worldLeftDrawerReducer,
  type WorldLeftDrawer,
  type WorldLeftDrawerAction,
} from './world-left-drawer-store';

describe('the stage area', () => {
  it.each([
    [-5, 0],
    [12.4, 12],
    [12.6, 13],
    [Number.NaN, 0],
  ])('setRightInset(%s) stores %s, as does setRightFull', (px, stored) => {
    useStageAreaStore.getState().setRightInset(px);
    useStageAreaStore.getState().setRightFull(px);
    expect(useStageAreaStore.getState()).toMatchObject({ rightInset: stored, rightFull: stored });
  });

  it('an unchanged value notifies no one', () => {
    useStageAreaStore.getState().setRightInset(40);
    const heard = vi.fn();
    const unsubscribe = useStageAreaStore.subscribe(heard);
    useStageAreaStore.getState().setRightInset(40.2);
    unsubscribe();
    expect(heard).not.toHaveBeenCalled();
  });
});

describe('the world left drawer', () => {
  const open = (tab: WorldLeftDrawer['tab']): WorldLeftDrawer => ({ open: true, tab });
  const closed = (tab: WorldLeftDrawer['tab']): WorldLeftDrawer => ({ open: false, tab });

  it.each<[string, WorldLeftDrawer, WorldLeftDrawerAction, WorldLeftDrawer]>([
    ['toggling the open tab closes it', open('schedule'), { type: 'toggle-tab', tab: 'schedule' }, closed('schedule')],
    ['toggling another tab moves to it', open('schedule'), { type: 'toggle-tab', tab: 'artifacts' }, open('artifacts')],
    [
      'toggling while closed opens on the tab',
      closed('schedule'),
      { type: 'toggle-tab', tab: 'horizon' },
      open('horizon'),
    ],
    ['opening the open tab changes nothing', open('horizon'), { type: 'open-tab', tab: 'horizon' }, open('horizon')],
    ['opening while closed opens on the tab', closed('horizon'), { type: 'open-tab', tab: 'horizon' }, open('horizon')],
    ['closing keeps the tab', open('companions'), { type: 'close' }, closed('companions')],
    ['closing a closed drawer changes nothing', closed('companions'), { type: 'close' }, closed('companions')],
  ])('%s', (_case, state, action, next) => {
    expect(worldLeftDrawerReducer(state, action)).toEqual(next);
  });

  it.each([
    ['a stored tab, opened', '{"open":false,"tab":"integrations"}', open('integrations')],
    ['an older tab, mapped and opened', '{"open":false,"tab":"reports"}', open('horizon')],
    ['"apps"', '{"open":true,"tab":"apps"}', open('applications')],
    ['"calendar"', '{"tab":"calendar"}', open('schedule')],
    ['an unknown tab', '{"open":true,"tab":"toString"}', defaultWorldLeftDrawer],
    ['text that is not JSON', '{open', defaultWorldLeftDrawer],
    ['nothing', null, defaultWorldLeftDrawer],
  ])('loads %s', (_case, text, loaded) => {
    const storage = memoryStorage(text === null ? {} : { [WORLD_LEFT_DRAWER_KEY]: text });
    expect(loadWorldLeftDrawer(storage)).toEqual(loaded);
  });

  it('"schedule" toggled twice from the default closes and reopens, each change stored at once', () => {
    const drawer = () => useWorldLeftDrawerStore.getState();
    drawer().toggleTab('schedule');
    expect(drawer()).toMatchObject(closed('schedule'));
    expect(JSON.parse(localStorage.getItem(WORLD_LEFT_DRAWER_KEY)!)).toEqual(closed('schedule'));
    drawer().toggleTab('schedule');
    expect(drawer()).toMatchObject(open('schedule'));
    expect(JSON.parse(localStorage.getItem(WORLD_LEFT_DRAWER_KEY)!)).toEqual(open('schedule'));
  });

  it('reads the stored drawer when the page loads', async () => {
    localStorage.setItem(WORLD_LEFT_DRAWER_KEY, '{"open":false,"tab":"reports"}');
    vi.resetModules();
    const fresh = await import('./world-left-drawer-store');
    expect(fresh.useWorldLeftDrawerStore.getState()).toMatchObject(open('horizon'));
  });
});
