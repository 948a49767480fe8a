// @vitest-environment node
import { beforeEach, describe, expect, it } from 'vitest';
import { memoryStorage } from '../../../test/fakes';
import { useSwarmStore } from '../../../stores/swarm-store';
import { ACTIVE_DASHBOARD_KEY, COMMS_KEYS, mapMarketplace, resolveNavigateDetail, resolveSetView } from './navigation';

const marketplaceIndex = () => useSwarmStore.getState().orchestrators.findIndex((e) => e.kind === 'marketplace');

describe('the marketplace mapping', () => {
  beforeEach(() => useSwarmStore.setState({ cameraMode: 'graph', focusIndex: 0, switcherHidden: false }));

  it('stays on the world, puts the camera on the orbs and focuses the marketplace', () => {
    expect(marketplaceIndex()).toBeGreaterThan(0);
    expect(mapMarketplace('marketplace')).toBe('world');
    expect(useSwarmStore.getState()).toMatchObject({ cameraMode: 'orbs', focusIndex: marketplaceIndex() });
  });

  it('only turns the camera when the roster has no marketplace', () => {
    const withoutPlace = useSwarmStore.getState().orchestrators.filter((e) => e.kind !== 'marketplace');
    useSwarmStore.setState({ orchestrators: withoutPlace, focusIndex: 1 });
    expect(mapMarketplace('marketplace')).toBe('world');
    expect(useSwarmStore.getState()).toMatchObject({ cameraMode: 'orbs', focusIndex: 1 });
  });

  it.each(['world', 'integrations', 'dash:d1', 'Marketplace'])('passes %s unchanged', (target) => {
    expect(mapMarketplace(target)).toBe(target);
    expect(useSwarmStore.getState()).toMatchObject({ cameraMode: 'graph', focusIndex: 0 });
  });
});

describe('set view', () => {
  it.each([
    ['dash:d3', 'dash:d3', 'd3'],
    ['integrations', 'integrations', 'd0'],
    ['marketplace', 'world', 'd0'],
  ])('%s shows %s and leaves the stored dashboard at %s', (target, view, stored) => {
    const local = memoryStorage({ [ACTIVE_DASHBOARD_KEY]: 'd0' });
    expect(resolveSetView(target, local)).toBe(view);
    expect(local.get(ACTIVE_DASHBOARD_KEY)).toBe(stored);
  });
});

describe('olvy-navigate details', () => {
  it.each([
    ['a path to a dashboard', { path: 'dash:d2' }, 'dash:d2'],
    ['a nav to a dashboard', { nav: 'dash:d2' }, 'dash:d2'],
    ['nav ahead of path', { nav: 'automations', path: 'tools' }, 'automations'],
    ['nav through the marketplace mapping', { nav: 'marketplace' }, 'world'],
    ['a path as it is', { path: 'marketplace' }, 'marketplace'],
    ['nothing to show', { filter: 'gmail' }, null],
    ['not a detail', 'world', null],
  ])('%s', (_name, detail, view) => {
    const session = memoryStorage();
    const local = memoryStorage({ [ACTIVE_DASHBOARD_KEY]: 'd1' });
    expect(resolveNavigateDetail(detail, session)).toBe(view);
    // The event never moves the stored dashboard: the view carries its id.
    expect(local.get(ACTIVE_DASHBOARD_KEY)).toBe('d1');
  });

  it.each([
    [
      'a partial hand-over stores empty text for what is missing',
      { nav: 'communications', commsTab: 'sms', commsNumber: '+1555' },
      { tab: 'sms', number: '+1555', name: '', callId: '' },
    ],
    [
      'a full hand-over',
      { commsTab: 'phone', commsNumber: '+1', commsName: 'Ann', commsCallId: 'c9' },
      { tab: 'phone', number: '+1', name: 'Ann', callId: 'c9' },
    ],
    [
      'no tab, nothing stored',
      { nav: 'communications', commsNumber: '+1555' },
      { tab: null, number: null, name: null, callId: null },
    ],
  ])('%s', (_name, detail, stored) => {
    const session = memoryStorage();
    resolveNavigateDetail(detail, session);
    expect({
      tab: session.get(COMMS_KEYS.tab),
      number: session.get(COMMS_KEYS.number),
      name: session.get(COMMS_KEYS.name),
      callId: session.get(COMMS_KEYS.callId),
    }).toEqual(stored);
  });

  it('keeps the integrations filter for that view', () => {
    const session = memoryStorage();
    resolveNavigateDetail({ nav: 'integrations', filter: 'gmail' }, session);
    expect(session.get('olvy_integrations_filter')).toBe('gmail');
  });
});
