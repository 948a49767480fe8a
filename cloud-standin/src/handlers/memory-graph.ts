// The assistant's memory graph of each tenant: a small seeded graph, made on
// first use, that a test may set seeding, replace or make fail, and the search
// over its labels. A forget removes the stored memory and the node holding it.
import { isRecord, noContent, ok, refuse } from '../http';
import type { Standin, Tenant } from '../state';
import { callerOf, type CallContext, type HandlerTable } from './types';

export type GraphNodeRecord = Record<string, unknown> & { id: string; label: string };

export interface GraphEdgeRecord {
  readonly src: string;
  readonly dst: string;
}

export interface MemoryGraphBook {
  state: 'seeding' | 'ready';
  nodes: GraphNodeRecord[];
  edges: GraphEdgeRecord[];
  /** While set, every snapshot read answers 500. */
  fail: boolean;
}

export interface SearchScript {
  readonly delayMs: number;
  readonly fail: boolean;
}

export const DEFAULT_SEARCH: SearchScript = { delayMs: 0, fail: false };

const HOUR = 3_600_000;
const DAY = 24 * HOUR;

/** Id, type, label, cluster, age; the rest filled the same way for every node. */
const SEED: ReadonlyArray<readonly [string, string, string, string | null, number, Record<string, unknown>?]> = [
  ['c-taxes', 'cluster', 'Context Summary: Taxes', null, 40 * DAY, { level: 1 }],
  ['c-trips', 'cluster', 'Trips', null, 25 * DAY, { level: 1 }],
  [
    'm-q3',
    'memory',
    'Q3 plan',
    null,
    3 * DAY,
    {
      payload_type: 'memory',
      payload_id: 'mem-q3',
      summary: 'Ship the client portal by September; hire two engineers.',
    },
  ],
  ['f-oat', 'fact', 'Takes oat milk in coffee', null, 12 * DAY, { payload_type: 'fact', payload_id: 'fact-oat' }],
  ['p-maya', 'person', 'Maya Chen', 'c-taxes', 30 * DAY, { summary: 'Accountant; files the quarterly estimates.' }],
  ['p-tom', 'person', 'Tom Alvarez', 'c-trips', 20 * DAY],
  ['t-deductions', 'topic', 'Home office deductions', 'c-taxes', 35 * DAY],
  ['t-lisbon', 'topic', 'Lisbon in May', 'c-trips', 18 * DAY],
  ['e-offsite', 'epoch', 'Planning the spring offsite', null, 6 * DAY],
  ['ev-accountant', 'event', 'Call with the accountant', 'c-taxes', 9 * DAY],
  ['k-receipts', 'file', '2025 receipts.pdf', 'c-taxes', 33 * DAY],
  ['k-itinerary', 'page', 'Lisbon itinerary', 'c-trips', 15 * DAY],
];

const SEED_EDGES: ReadonlyArray<readonly [string, string]> = [
  ['c-taxes', 'p-maya'],
  ['c-taxes', 't-deductions'],
  ['c-taxes', 'ev-accountant'],
  ['c-taxes', 'k-receipts'],
  ['c-trips', 'p-tom'],
  ['c-trips', 't-lisbon'],
  ['c-trips', 'k-itinerary'],
  ['p-maya', 'ev-accountant'],
  ['t-deductions', 'k-receipts'],
  ['t-lisbon', 'k-itinerary'],
  ['p-tom', 't-lisbon'],
  ['m-q3', 'e-offsite'],
  ['m-q3', 'p-maya'],
  ['f-oat', 'e-offsite'],
];

export function seededGraph(now: number): MemoryGraphBook {
  const nodes = SEED.map(([id, type, label, cluster, age, extra]) => ({
    id,
    type,
    label,
    x: 0,
    y: 0,
    z: 0,
    level: 0,
    cluster_id: cluster,
    summary: null,
    payload_type: null,
    payload_id: null,
    attrs: {},
    created_at: new Date(now - age).toISOString(),
    ...extra,
  }));
  return { state: 'ready', nodes, edges: SEED_EDGES.map(([src, dst]) => ({ src, dst })), fail: false };
}

export function graphOf(standin: Standin, tenant: Tenant): MemoryGraphBook {
  let book = standin.memoryGraphs.get(tenant.id);
  if (!book) {
    book = seededGraph(standin.now());
    standin.memoryGraphs.set(tenant.id, book);
  }
  return book;
}

/** Applies a control body {state?, nodes?, edges?, fail?}; refuses a malformed one without changing anything. */
export function setGraph(book: MemoryGraphBook, fields: Record<string, unknown>): void {
  const { state, nodes, edges, fail } = fields;
  if (state !== undefined && state !== 'seeding' && state !== 'ready')
    refuse(400, 'The state is "seeding" or "ready".');
  if (fail !== undefined && typeof fail !== 'boolean') refuse(400, 'fail is true or false.');
  const readNodes =
    nodes === undefined
      ? undefined
      : Array.isArray(nodes) && nodes.every((n) => isRecord(n) && typeof n.id === 'string')
        ? (nodes as Record<string, unknown>[]).map((n) => ({ label: '', ...n }) as GraphNodeRecord)
        : refuse(400, 'Give the nodes as a list of objects with an id.');
  const readEdges =
    edges === undefined
      ? undefined
      : Array.isArray(edges) &&
          edges.every((e) => isRecord(e) && typeof e.src === 'string' && typeof e.dst === 'string')
        ? (edges as GraphEdgeRecord[]).map(({ src, dst }) => ({ src, dst }))
        : refuse(400, 'Give the edges as a list of {src, dst}.');
  if (state !== undefined) book.state = state;
  if (fail !== undefined) book.fail = fail;
  if (readNodes) book.nodes = readNodes;
  if (readEdges) book.edges = readEdges;
}

export function setSearch(fields: Record<string, unknown>): SearchScript {
  const { delay_ms: delay = 0, fail = false } = fields;
  if (typeof delay !== 'number' || !Number.isInteger(delay) || delay < 0 || delay > 60_000) {
    refuse(400, 'delay_ms is a whole number of milliseconds, at most a minute.');
  }
  if (typeof fail !== 'boolean') refuse(400, 'fail is true or false.');
  return { delayMs: delay, fail };
}

function bookOf(call: CallContext): MemoryGraphBook {
  return graphOf(call.standin, callerOf(call).tenant);
}

function snapshot(call: CallContext) {
  const book = bookOf(call);
  if (book.fail) refuse(500, 'The memory graph could not be read.');
  if (book.state === 'seeding') return ok({ state: 'seeding' });
  const limit = Number.parseInt(call.query.get('limit') ?? '', 10);
  const nodes = Number.isInteger(limit) && limit > 0 ? book.nodes.slice(0, limit) : book.nodes;
  const kept = new Set(nodes.map((n) => n.id));
  const edges = book.edges.filter((e) => kept.has(e.src) && kept.has(e.dst));
  return ok({
    nodes,
    edges,
    bounds: { min_x: 0, min_y: 0, max_x: 0, max_y: 0 },
    counts: { nodes: book.nodes.length, edges: book.edges.length },
  });
}

function nodeDetail(call: CallContext) {
  const book = bookOf(call);
  const id = call.params.nodeId ?? '';
  const node = book.nodes.find((n) => n.id === id) ?? refuse(404, 'No such node.');
  const linked = new Set(
    book.edges.flatMap((e) => (e.src === id ? [e.dst] : e.dst === id ? [e.src] : [])).filter((other) => other !== id),
  );
  const neighbours = book.nodes
    .filter((n) => linked.has(n.id))
    .map((n) => ({
      id: n.id,
      type: n.type ?? null,
      label: n.label,
      payload_type: n.payload_type ?? null,
      payload_id: n.payload_id ?? null,
    }));
  const summary = typeof node.summary === 'string' ? node.summary : null;
  return ok({ snippet: summary, neighbours });
}

async function search(call: CallContext) {
  const { tenant } = callerOf(call);
  const script = call.standin.searchScript;
  if (script.delayMs > 0) await call.standin.sleep(script.delayMs);
  if (script.fail) refuse(500, 'Search is unavailable.');
  const words = (call.query.get('q') ?? '').toLowerCase().trim();
  if (words === '') return ok({ results: [] });
  const results = graphOf(call.standin, tenant)
    .nodes.filter((n) => n.label.toLowerCase().includes(words))
    .map((n) => ({ node_id: n.id, label: n.label, type: n.type ?? null }));
  return ok({ results });
}

/** A stored memory, and the graph node holding it; 404 when neither is known. */
function forget(call: CallContext) {
  const { tenant } = callerOf(call);
  const book = graphOf(call.standin, tenant);
  const memoryId = call.params.memoryId ?? '';
  const stored = call.standin.store(tenant.id).remove('/memory', memoryId);
  const node = book.nodes.find((n) => n.payload_type === 'memory' && n.payload_id === memoryId);
  if (node) {
    book.nodes = book.nodes.filter((n) => n !== node);
    book.edges = book.edges.filter((e) => e.src !== node.id && e.dst !== node.id);
  }
  if (!node && !stored) refuse(404, 'No such memory.');
  return noContent;
}

export const memoryGraphHandlers: HandlerTable = {
  'memoryGraph.snapshot': { handle: snapshot },
  'memoryGraph.node': { handle: nodeDetail },
  'search.query': { handle: search },
  'memory.forget': { handle: forget },
};
