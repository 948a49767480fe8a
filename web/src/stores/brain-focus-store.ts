// What the memory surfaces share while the brain is focused: the filters, the
// selected node and its drawer, the globe's switches, and the counts the graph
// publishes for the panel beside it. Every setter keeps the same state object
// when nothing changes, so subscribers are not woken for nothing.
import { create } from 'zustand';
import { onSessionEnd } from '../lib/session-end';
import { emptyTypeCounts, isAllTime } from '../lib/memory/filters';
import {
  ALL_TIME,
  EMPTY_INVENTORY,
  type CategoryId,
  type GraphNode,
  type Inventory,
  type TimeRange,
} from '../lib/memory/model';

export interface BrainFocusFields {
  query: string;
  activeChips: readonly string[];
  activeClusters: readonly string[];
  timeRange: TimeRange;
  selected: GraphNode | null;
  cardOpen: boolean;
  libraryOpen: boolean;
  showAllLabels: boolean;
  motionPaused: boolean;
  flyToRequest: { readonly id: string; readonly seq: number } | null;
  typeCounts: Readonly<Record<CategoryId, number>>;
  matchedCount: number | null;
  inventory: Inventory;
}

export interface BrainFocusState extends BrainFocusFields {
  setQuery(query: string): void;
  clearQuery(): void;
  toggleChip(id: string): void;
  clearChips(): void;
  toggleCluster(id: string): void;
  clearClusters(): void;
  setTimeRange(range: TimeRange): void;
  clearFilters(): void;
  selectNode(node: GraphNode | null, openCard?: boolean): void;
  openLibrary(): void;
  closeLibrary(): void;
  toggleAllLabels(): void;
  setMotionPaused(paused: boolean): void;
  requestFlyTo(id: string): void;
  setTypeCounts(counts: Readonly<Record<CategoryId, number>>): void;
  setMatchedCount(count: number | null): void;
  setInventory(inventory: Inventory): void;
}

export function initialBrainFocus(): BrainFocusFields {
  return {
    query: '',
    activeChips: [],
    activeClusters: [],
    timeRange: ALL_TIME,
    selected: null,
    cardOpen: false,
    libraryOpen: false,
    showAllLabels: false,
    motionPaused: false,
    flyToRequest: null,
    typeCounts: emptyTypeCounts(),
    matchedCount: null,
    inventory: EMPTY_INVENTORY,
  };
}

const toggled = (list: readonly string[], id: string) =>
  list.includes(id) ? list.filter((entry) => entry !== id) : [...list, id];

const sameRange = (a: TimeRange, b: TimeRange) => a.from === b.from && a.to === b.to && a.preset === b.preset;

const sameCounts = (a: Readonly<Record<CategoryId, number>>, b: Readonly<Record<CategoryId, number>>) =>
  (Object.keys(a) as CategoryId[]).every((key) => a[key] === b[key]) && Object.keys(a).length === Object.keys(b).length;

function sameInventory(a: Inventory, b: Inventory): boolean {
  if (a.stamps.length !== b.stamps.length || a.clusters.length !== b.clusters.length) return false;
  if (a.stamps.some((t, i) => t !== b.stamps[i])) return false;
  return a.clusters.every((c, i) => {
    const d = b.clusters[i];
    return d !== undefined && c.id === d.id && c.count === d.count && c.label === d.label;
  });
}

export const useBrainFocusStore = create<BrainFocusState>()((set, get) => ({
  ...initialBrainFocus(),
  setQuery(query) {
    if (query !== get().query) set({ query });
  },
  clearQuery() {
    get().setQuery('');
  },
  toggleChip(id) {
    set({ activeChips: toggled(get().activeChips, id) });
  },
  clearChips() {
    if (get().activeChips.length > 0) set({ activeChips: [] });
  },
  toggleCluster(id) {
    set({ activeClusters: toggled(get().activeClusters, id) });
  },
  clearClusters() {
    if (get().activeClusters.length > 0) set({ activeClusters: [] });
  },
  setTimeRange(range) {
    const next = isAllTime(range) ? ALL_TIME : range;
    if (!sameRange(next, get().timeRange)) set({ timeRange: next });
  },
  clearFilters() {
    const { activeChips, activeClusters, timeRange } = get();
    if (activeChips.length === 0 && activeClusters.length === 0 && sameRange(timeRange, ALL_TIME)) return;
    set({ activeChips: [], activeClusters: [], timeRange: ALL_TIME });
  },
  selectNode(node, openCard = true) {
    const next = { selected: node, cardOpen: node !== null && openCard };
    const { selected, cardOpen } = get();
    if (next.selected !== selected || next.cardOpen !== cardOpen) set(next);
  },
  openLibrary() {
    if (!get().libraryOpen) set({ libraryOpen: true });
  },
  closeLibrary() {
    if (get().libraryOpen) set({ libraryOpen: false });
  },
  toggleAllLabels() {
    set({ showAllLabels: !get().showAllLabels });
  },
  setMotionPaused(paused) {
    if (paused !== get().motionPaused) set({ motionPaused: paused });
  },
  requestFlyTo(id) {
    set({ flyToRequest: { id, seq: (get().flyToRequest?.seq ?? 0) + 1 } });
  },
  setTypeCounts(counts) {
    if (!sameCounts(counts, get().typeCounts)) set({ typeCounts: counts });
  },
  setMatchedCount(count) {
    if (count !== get().matchedCount) set({ matchedCount: count });
  },
  setInventory(inventory) {
    if (!sameInventory(inventory, get().inventory)) set({ inventory });
  },
}));

export const resetBrainFocusStore = () => useBrainFocusStore.setState(initialBrainFocus());

onSessionEnd(resetBrainFocusStore);
