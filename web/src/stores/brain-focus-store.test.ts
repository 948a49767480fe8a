// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { runSessionEnd } from '../lib/session-end';
import { ALL_TIME, type Inventory } from '../lib/memory/model';
import { graphNode } from '../lib/memory/test-nodes';
import { useBrainFocusStore, type BrainFocusState } from './brain-focus-store';

const store = () => useBrainFocusStore.getState();

describe('the brain focus store', () => {
  const plan = graphNode({ id: 'plan' });
  const inventory: Inventory = {
    stamps: [1, 2],
    clusters: [{ id: 'c', label: 'Trips', count: 2, dominant: 'people' }],
  };

  it.each<[string, (s: BrainFocusState) => void]>([
    ['the same query', (s) => s.setQuery('')],
    ['clearing an empty query', (s) => s.clearQuery()],
    ['clearing no chips', (s) => s.clearChips()],
    ['clearing no clusters', (s) => s.clearClusters()],
    ['all time again, even without its preset', (s) => s.setTimeRange({ from: null, to: null })],
    ['clearing no filters', (s) => s.clearFilters()],
    ['no selection again', (s) => s.selectNode(null)],
    ['closing a closed library', (s) => s.closeLibrary()],
    ['motion as it is', (s) => s.setMotionPaused(false)],
    ['the same counts', (s) => s.setTypeCounts({ ...s.typeCounts })],
    ['no match count again', (s) => s.setMatchedCount(null)],
    ['an equal inventory', (s) => s.setInventory({ stamps: [], clusters: [] })],
  ])('keeps the same state for %s', (_, act) => {
    const before = store();
    act(before);
    expect(store()).toBe(before);
  });

  it('keeps the same state for an equal inventory given anew, and takes a changed one', () => {
    store().setInventory(inventory);
    const before = store();
    store().setInventory({ stamps: [1, 2], clusters: [{ ...inventory.clusters[0]!, dominant: 'memories' }] });
    expect(store()).toBe(before);
    store().setInventory({ stamps: [1, 2], clusters: [{ ...inventory.clusters[0]!, count: 3 }] });
    expect(store().inventory.clusters[0]?.count).toBe(3);
  });

  it('toggling a chip twice leaves the filters as they were', () => {
    store().toggleChip('people');
    expect(store().activeChips).toEqual(['people']);
    store().toggleChip('people');
    expect(store().activeChips).toEqual([]);
  });

  it('clears chips, clusters and time window together', () => {
    store().toggleChip('people');
    store().toggleCluster('c');
    store().setTimeRange({ from: 5, to: null, preset: 'day' });
    store().clearFilters();
    expect(store()).toMatchObject({ activeChips: [], activeClusters: [], timeRange: ALL_TIME });
  });

  it('stores an all-time window as the default', () => {
    store().setTimeRange({ from: 5, to: null });
    store().setTimeRange({ from: null, to: null });
    expect(store().timeRange).toBe(ALL_TIME);
  });

  it('selects with or without the drawer, and clears both', () => {
    store().selectNode(plan, false);
    expect(store()).toMatchObject({ selected: plan, cardOpen: false });
    store().selectNode(plan);
    expect(store()).toMatchObject({ selected: plan, cardOpen: true });
    store().selectNode(null);
    expect(store()).toMatchObject({ selected: null, cardOpen: false });
  });

  it('numbers each fly-to request, so the same node can be asked for twice', () => {
    store().requestFlyTo('a');
    expect(store().flyToRequest).toEqual({ id: 'a', seq: 1 });
    store().requestFlyTo('a');
    expect(store().flyToRequest).toEqual({ id: 'a', seq: 2 });
  });

  it('is cleared when the session ends', () => {
    store().setQuery('plan');
    store().selectNode(plan);
    store().toggleAllLabels();
    runSessionEnd();
    expect(store()).toMatchObject({ query: '', selected: null, showAllLabels: false });
  });
});
