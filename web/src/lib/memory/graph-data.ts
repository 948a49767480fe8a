// Reading the cloud's graph answers and applying the stream's live changes;
// pure, so the hook that holds the graph stays about timing.
import type { GraphEdge, GraphNode } from './model';

export const GRAPH_EVENTS = {
  added: 'olvy-graph-node-added',
  moved: 'olvy-graph-node-moved',
  removed: 'olvy-graph-node-removed',
} as const;

export interface GraphData {
  readonly nodes: readonly GraphNode[];
  readonly edges: readonly GraphEdge[];
  readonly bounds: unknown;
}

export type SnapshotAnswer =
  { readonly kind: 'seeding' } | ({ readonly kind: 'graph'; readonly count: number } & GraphData);

const text = (v: unknown): string | null => (typeof v === 'string' ? v : null);
const num = (v: unknown, fallback = 0): number => (typeof v === 'number' && Number.isFinite(v) ? v : fallback);
const isRecord = (v: unknown): v is Record<string, unknown> => typeof v === 'object' && v !== null && !Array.isArray(v);

/** A node as sent, with missing fields given their empty values; null without an id. */
export function readNode(raw: unknown): GraphNode | null {
  if (!isRecord(raw) || typeof raw.id !== 'string' || raw.id === '') return null;
  return {
    id: raw.id,
    type: text(raw.type) ?? 'memory',
    label: text(raw.label) ?? '',
    x: num(raw.x),
    y: num(raw.y),
    z: num(raw.z),
    level: num(raw.level),
    cluster_id: text(raw.cluster_id),
    summary: text(raw.summary),
    payload_type: text(raw.payload_type),
    payload_id: text(raw.payload_id),
    attrs: isRecord(raw.attrs) ? raw.attrs : {},
    created_at: text(raw.created_at),
  };
}

export function readSnapshot(answer: unknown): SnapshotAnswer {
  if (isRecord(answer) && answer.state === 'seeding') return { kind: 'seeding' };
  const record = isRecord(answer) ? answer : {};
  const nodes = (Array.isArray(record.nodes) ? record.nodes : [])
    .map(readNode)
    .filter((n): n is GraphNode => n !== null);
  const edges = (Array.isArray(record.edges) ? record.edges : []).flatMap((e): GraphEdge[] =>
    isRecord(e) && typeof e.src === 'string' && typeof e.dst === 'string' ? [{ src: e.src, dst: e.dst }] : [],
  );
  const counts = isRecord(record.counts) ? record.counts : {};
  return { kind: 'graph', nodes, edges, bounds: record.bounds ?? null, count: num(counts.nodes, nodes.length) };
}

/** The node an "added" event announces, created now; null without an id. */
export function addedNode(detail: unknown, now: number): GraphNode | null {
  if (!isRecord(detail) || typeof detail.node_id !== 'string' || detail.node_id === '') return null;
  return {
    id: detail.node_id,
    type: text(detail.node_type) ?? 'memory',
    label: text(detail.label) ?? '',
    x: num(detail.x),
    y: num(detail.y),
    z: num(detail.z),
    level: num(detail.level),
    cluster_id: text(detail.cluster_id),
    summary: null,
    payload_type: null,
    payload_id: null,
    attrs: {},
    created_at: new Date(now).toISOString(),
  };
}

/** New ids appended in order; a known id takes the new fields but keeps its first creation time. */
export function mergeAdded(nodes: readonly GraphNode[], added: readonly GraphNode[]): GraphNode[] {
  const next = [...nodes];
  const at = new Map(next.map((n, i) => [n.id, i]));
  for (const node of added) {
    const i = at.get(node.id);
    if (i === undefined) {
      at.set(node.id, next.length);
      next.push(node);
    } else {
      const known = next[i] as GraphNode;
      next[i] = { ...node, created_at: known.created_at ?? node.created_at };
    }
  }
  return next;
}

/** The node a "moved" event names, with the fields it gives; the same list when it names none known. */
export function applyMoved(nodes: readonly GraphNode[], detail: unknown): readonly GraphNode[] {
  if (!isRecord(detail) || typeof detail.node_id !== 'string') return nodes;
  const i = nodes.findIndex((n) => n.id === detail.node_id);
  if (i < 0) return nodes;
  const node = nodes[i] as GraphNode;
  const moved: GraphNode = {
    ...node,
    x: num(detail.x, node.x),
    y: num(detail.y, node.y),
    z: num(detail.z, node.z),
    label: text(detail.label) ?? node.label,
    summary: text(detail.summary) ?? node.summary,
  };
  return nodes.map((n, j) => (j === i ? moved : n));
}

/** The graph without the nodes a "removed" event names and every edge touching them. */
export function applyRemoved(graph: GraphData, detail: unknown): GraphData {
  const ids =
    isRecord(detail) && Array.isArray(detail.node_ids) ? detail.node_ids.filter((id) => typeof id === 'string') : [];
  const gone = new Set(ids);
  if (!graph.nodes.some((n) => gone.has(n.id))) return graph;
  return {
    ...graph,
    nodes: graph.nodes.filter((n) => !gone.has(n.id)),
    edges: graph.edges.filter((e) => !gone.has(e.src) && !gone.has(e.dst)),
  };
}
