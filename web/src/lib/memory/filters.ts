// The filters over the memory graph: time windows, the timeline under them,
// the topic inventory, the search match and the emphasis each node keeps.
import {
  ALL_TIME,
  categoryOf,
  emphasisFactors,
  memoryCategories,
  presetSpans,
  type CategoryId,
  type GraphNode,
  type Inventory,
  type InventoryCluster,
  type TimePreset,
  type TimeRange,
  type Timeline,
} from './model';

const HOUR_MS = 3_600_000;
const TIMELINE_BUCKETS = 28;

export function presetRange(preset: TimePreset, now: number): TimeRange {
  return preset === 'all' ? ALL_TIME : { from: now - presetSpans[preset], to: null, preset };
}

export function isAllTime(range: TimeRange): boolean {
  return range.from === null && range.to === null;
}

function stampOf(node: GraphNode): number | null {
  if (node.created_at === null) return null;
  const t = Date.parse(node.created_at);
  return Number.isFinite(t) ? t : null;
}

export function outsideRange(node: GraphNode, range: TimeRange): boolean {
  if (isAllTime(range)) return false;
  const t = stampOf(node);
  if (t === null) return false;
  return (range.from !== null && t < range.from) || (range.to !== null && t > range.to);
}

export function buildTimeline(stamps: readonly number[], bucketCount = TIMELINE_BUCKETS): Timeline | null {
  const finite = stamps.filter((t) => Number.isFinite(t));
  if (finite.length === 0) return null;
  // A loop, not spread arguments: a large graph's stamps would overflow the call stack.
  let start = Infinity;
  let end = -Infinity;
  for (const t of finite) {
    if (t < start) start = t;
    if (t > end) end = t;
  }
  if (end - start < HOUR_MS) {
    const first = start;
    start = first - HOUR_MS / 2;
    end = first + HOUR_MS / 2;
  }
  const buckets = new Array<number>(bucketCount).fill(0);
  for (const t of finite) {
    const i = Math.min(bucketCount - 1, Math.max(0, Math.floor(((t - start) / (end - start)) * bucketCount)));
    buckets[i] = (buckets[i] ?? 0) + 1;
  }
  return { start, end, buckets, max: buckets.reduce((m, v) => Math.max(m, v), 0) };
}

const clamp01 = (v: number) => Math.min(1, Math.max(0, v));

export function rangeToFractions(range: TimeRange, timeline: Timeline): { a: number; b: number } {
  const span = timeline.end - timeline.start || 1;
  return {
    a: range.from === null ? 0 : clamp01((range.from - timeline.start) / span),
    b: range.to === null ? 1 : clamp01((range.to - timeline.start) / span),
  };
}

export function fractionsToRange(a: number, b: number, timeline: Timeline): TimeRange {
  const lo = Math.min(a, b);
  const hi = Math.max(a, b);
  const span = timeline.end - timeline.start;
  const from = lo <= 0.001 ? null : Math.round(timeline.start + lo * span);
  const to = hi >= 0.999 ? null : Math.round(timeline.start + hi * span);
  return from === null && to === null ? ALL_TIME : { from, to };
}

export function countByCategory(nodes: readonly GraphNode[]): Record<CategoryId, number> {
  const counts = emptyTypeCounts();
  for (const node of nodes) {
    const category = categoryOf(node.type);
    if (category !== null) counts[category] += 1;
  }
  return counts;
}

export function emptyTypeCounts(): Record<CategoryId, number> {
  return { memories: 0, people: 0, topics: 0, conversations: 0, calls: 0, knowledge: 0 };
}

const isItem = (node: GraphNode) => node.level < 1;

export function buildInventory(nodes: readonly GraphNode[]): Inventory {
  const stamps: number[] = [];
  const members = new Map<string, GraphNode[]>();
  for (const node of nodes) {
    if (!isItem(node)) continue;
    const t = stampOf(node);
    if (t !== null) stamps.push(t);
    if (node.cluster_id !== null) {
      const list = members.get(node.cluster_id) ?? [];
      list.push(node);
      members.set(node.cluster_id, list);
    }
  }
  const clusters: InventoryCluster[] = nodes
    .filter((node) => !isItem(node))
    .map((cluster) => {
      const items = members.get(cluster.id) ?? [];
      return { id: cluster.id, label: cluster.label, count: items.length, dominant: dominantCategory(items) };
    });
  clusters.sort((x, y) => y.count - x.count || x.label.localeCompare(y.label));
  return { stamps, clusters };
}

function dominantCategory(items: readonly GraphNode[]): CategoryId | null {
  const counts = countByCategory(items);
  let best: CategoryId | null = null;
  for (const { id } of memoryCategories) {
    // Strictly more, so a tie keeps the earlier category.
    if (counts[id] > 0 && (best === null || counts[id] > counts[best])) best = id;
  }
  return best;
}

export function matchesQuery(label: string, query: string): boolean {
  const words = query
    .toLowerCase()
    .split(/\s+/)
    .filter((w) => w !== '');
  if (words.length === 0) return false;
  const text = label.toLowerCase();
  return words.every((word) => text.includes(word));
}

export interface FilterState {
  readonly activeChips: readonly string[];
  readonly activeClusters: readonly string[];
  readonly range: TimeRange;
}

export function noFiltersActive(filters: FilterState): boolean {
  return filters.activeChips.length === 0 && filters.activeClusters.length === 0 && isAllTime(filters.range);
}

export interface EmphasisInput extends FilterState {
  readonly query: string;
  readonly hits: readonly { readonly node_id: string }[] | null;
}

export interface Emphasis {
  readonly emphasis: ReadonlyMap<string, number>;
  readonly matched: ReadonlySet<string>;
  readonly bestMatchId: string | null;
}

function baseEmphasis(node: GraphNode, filters: FilterState): number {
  let e = emphasisFactors.full;
  const category = categoryOf(node.type);
  if (filters.activeChips.length > 0 && category !== null && !filters.activeChips.includes(category)) {
    e *= emphasisFactors.offCategory;
  }
  if (
    filters.activeClusters.length > 0 &&
    isItem(node) &&
    (node.cluster_id === null || !filters.activeClusters.includes(node.cluster_id))
  ) {
    e *= emphasisFactors.offCluster;
  }
  if (outsideRange(node, filters.range)) e *= emphasisFactors.outsideRange;
  return e;
}

export function computeEmphasis(nodes: readonly GraphNode[], input: EmphasisInput): Emphasis {
  const q = input.query.trim();
  const known = new Set(nodes.map((n) => n.id));
  const hitIds = q === '' ? [] : (input.hits ?? []).map((h) => h.node_id).filter((id) => known.has(id));
  const hitSet = new Set(hitIds);
  const emphasis = new Map<string, number>();
  const base = new Map<string, number>();
  const matched = new Set<string>();
  const labelOnly: string[] = [];
  for (const node of nodes) {
    const b = baseEmphasis(node, input);
    base.set(node.id, b);
    if (q === '') {
      emphasis.set(node.id, b);
      continue;
    }
    const hit = hitSet.has(node.id);
    if (hit || matchesQuery(node.label, q)) {
      matched.add(node.id);
      if (!hit) labelOnly.push(node.id);
      emphasis.set(node.id, b);
    } else {
      emphasis.set(node.id, b * emphasisFactors.unmatched);
    }
  }
  let bestMatchId: string | null = null;
  if (q !== '') {
    const candidates = [...new Set(hitIds), ...labelOnly];
    bestMatchId = candidates.find((id) => (base.get(id) ?? 0) >= 1) ?? candidates[0] ?? null;
  }
  return { emphasis, matched, bestMatchId };
}

export function askAboutPrompt(label: string): string {
  return `Tell me what you remember about "${label}"`;
}

export function canForget(node: Pick<GraphNode, 'payload_type' | 'payload_id'>): boolean {
  return node.payload_type === 'memory' && typeof node.payload_id === 'string' && node.payload_id !== '';
}
