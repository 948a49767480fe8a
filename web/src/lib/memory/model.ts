// The assistant's memory graph as the cloud sends it, the six categories its
// nodes fall into, the time windows and the words the memory surfaces share.

export interface GraphNode {
  readonly id: string;
  readonly type: string;
  readonly label: string;
  /** Kept as sent; the globe places nodes itself. */
  readonly x: number;
  readonly y: number;
  readonly z: number;
  /** 0 for an item, 1 or more for a topic cluster. */
  readonly level: number;
  readonly cluster_id: string | null;
  readonly summary: string | null;
  readonly payload_type: string | null;
  /** The stored memory's id. */
  readonly payload_id: string | null;
  readonly attrs: Readonly<Record<string, unknown>>;
  /** ISO time, or null when unknown. */
  readonly created_at: string | null;
}

export interface GraphEdge {
  readonly src: string;
  readonly dst: string;
}

export interface GraphSnapshot {
  readonly nodes: readonly GraphNode[];
  readonly edges: readonly GraphEdge[];
  readonly bounds: unknown;
  readonly counts: { readonly nodes: number };
}

export interface NodeNeighbour {
  readonly id: string;
  readonly type: string;
  readonly label: string;
  readonly payload_type: string | null;
  readonly payload_id: string | null;
}

export interface NodeDetail {
  readonly snippet: string | null;
  readonly neighbours: readonly NodeNeighbour[];
}

export type CategoryId = 'memories' | 'people' | 'topics' | 'conversations' | 'calls' | 'knowledge';

export interface MemoryCategory {
  readonly id: CategoryId;
  readonly label: string;
  readonly types: readonly string[];
  readonly color: string;
}

export const memoryCategories: readonly MemoryCategory[] = [
  { id: 'memories', label: 'Memories', types: ['memory', 'fact'], color: '#a99bff' },
  { id: 'people', label: 'People', types: ['person'], color: '#f472b6' },
  { id: 'topics', label: 'Topics', types: ['topic'], color: '#38bdf8' },
  { id: 'conversations', label: 'Conversations', types: ['epoch'], color: '#c9d2e3' },
  { id: 'calls', label: 'Calls', types: ['event'], color: '#34d399' },
  { id: 'knowledge', label: 'Knowledge', types: ['knowledge', 'page', 'file'], color: '#a3e635' },
];

const categoryByType = new Map(memoryCategories.flatMap((c) => c.types.map((type) => [type, c.id] as const)));

/** The category of a node type; null for types outside the six. */
export function categoryOf(type: string): CategoryId | null {
  return categoryByType.get(type) ?? null;
}

const TYPE_NAMES: Readonly<Record<string, string>> = {
  memory: 'Memory',
  fact: 'Fact',
  epoch: 'Conversation',
  knowledge: 'Knowledge',
  page: 'Page',
  file: 'File',
  event: 'Event',
  person: 'Person',
  topic: 'Topic',
};

/** The name a node type is shown by. */
export function typeName(type: string): string {
  return Object.hasOwn(TYPE_NAMES, type) ? (TYPE_NAMES[type] as string) : type;
}

export type TimePreset = 'day' | 'week' | 'month' | 'all';

export interface TimeRange {
  /** Epoch ms, or null for open. */
  readonly from: number | null;
  readonly to: number | null;
  readonly preset?: TimePreset;
}

export const ALL_TIME: TimeRange = { from: null, to: null, preset: 'all' };

const DAY_MS = 86_400_000;

export const timeRangePresets: readonly {
  readonly id: TimePreset;
  readonly label: string;
  readonly short: string;
  readonly mono: boolean;
}[] = [
  { id: 'day', label: 'Last day', short: '24h', mono: true },
  { id: 'week', label: 'Last week', short: '7d', mono: true },
  { id: 'month', label: 'Last month', short: '30d', mono: true },
  { id: 'all', label: 'All time', short: 'All', mono: false },
];

export const presetSpans: Readonly<Record<Exclude<TimePreset, 'all'>, number>> = {
  day: DAY_MS,
  week: 7 * DAY_MS,
  month: 30 * DAY_MS,
};

export interface Timeline {
  readonly start: number;
  readonly end: number;
  readonly buckets: readonly number[];
  readonly max: number;
}

export interface InventoryCluster {
  readonly id: string;
  readonly label: string;
  readonly count: number;
  readonly dominant: CategoryId | null;
}

export interface Inventory {
  readonly stamps: readonly number[];
  readonly clusters: readonly InventoryCluster[];
}

export const EMPTY_INVENTORY: Inventory = { stamps: [], clusters: [] };

/** How much each filter keeps of a node's brightness. */
export const emphasisFactors = {
  full: 1,
  offCategory: 0.16,
  outsideRange: 0.28,
  offCluster: 0.16,
  unmatched: 0.1,
} as const;

export const EDIT_COMING_COPY = 'Editing comes with the memory card.';
export const WHERE_FROM_LABEL = 'Where this came from';
export const FORGET_NOT_HERE_COPY = 'Only memories can be forgotten here.';
export const FORGET_CONFIRM_COPY = "Forget this for good? She won't get it back.";
export const FORGET_BUSY_COPY = 'Forgetting';
export const FORGET_ERROR_COPY = "Couldn't forget that just now.";
