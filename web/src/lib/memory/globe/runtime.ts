// The globe's runtime data, rebuilt whenever the graph changes: where each
// node lives on the shell (the same graph always gives the same globe), its
// size, the links between loaded nodes, and each category's hub and centre.
import { categoryOf, memoryCategories, type GraphEdge, type GraphNode } from '../model';

/** Template units to scene units: the shell of radius 350–450 sits around the occupant's orb. */
export const TEMPLATE_UNIT = Math.hypot(3.4, 5.1) / 1500 / (1.224 * 0.93);
/** A node created this recently is live. */
export const LIVE_MS = 120_000;
const QUIET_LENGTH = 220;
const QUIET_EVERY = 29;
const AMBIENT_EVERY = 173;
const TOPICS = memoryCategories.findIndex((c) => c.id === 'topics');
const MEMORIES = memoryCategories.findIndex((c) => c.id === 'memories');

export interface GlobeLinks {
  readonly count: number;
  readonly a: Int32Array;
  readonly b: Int32Array;
  readonly quiet: Uint8Array;
  readonly ambient: Uint8Array;
  /** Link indexes per node, in link order. */
  readonly incident: readonly (readonly number[])[];
}

export interface GlobeData {
  readonly n: number;
  readonly nodes: readonly GraphNode[];
  readonly indexById: ReadonlyMap<string, number>;
  /** Index into `memoryCategories`. */
  readonly category: Uint8Array;
  readonly live: Uint8Array;
  /** x, y, z per node, in scene units. */
  readonly home: Float32Array;
  readonly links: GlobeLinks;
  readonly degree: Int32Array;
  /** In template units. */
  readonly radius: Float32Array;
  /** Per category, the node of highest degree; -1 where the category is absent. */
  readonly hubs: Int32Array;
  /** Per category, the unit direction of its nodes; zero where absent. */
  readonly categoryCentres: readonly (readonly [number, number, number])[];
  readonly categoryCounts: Int32Array;
}

export function categoryIndex(type: string): number {
  const id = categoryOf(type);
  if (id === null) return type === 'cluster' ? TOPICS : MEMORIES;
  return memoryCategories.findIndex((c) => c.id === id);
}

const frac = (v: number) => v - Math.floor(v);

export function nodeRadius(degree: number): number {
  return Math.min(2.2 + 0.85 * Math.sqrt(degree), 11);
}

/** Template-unit positions by the three-step layout: category wedges, pole to pole, golden and plastic scatter. */
function layout(nodes: readonly GraphNode[], category: Uint8Array): Float32Array {
  const home = new Float32Array(nodes.length * 3);
  const members = memoryCategories.map(() => [] as number[]);
  category.forEach((c, i) => members[c]?.push(i));
  const present = members.map((list, c) => [list, c] as const).filter(([list]) => list.length > 0);
  const o = Math.max(1, present.length);
  present.forEach(([list], u) => {
    const sorted = [...list].sort((x, y) => {
      const a = (nodes[x] as GraphNode).id;
      const b = (nodes[y] as GraphNode).id;
      return a < b ? -1 : a > b ? 1 : 0;
    });
    const d = sorted.length;
    sorted.forEach((i, h) => {
      const f = 1 - (2 * (h + 0.5)) / d;
      const longitude = ((u + 0.08 + 0.84 * frac(0.61803398875 * h)) / o) * 2 * Math.PI;
      const r = 350 + 100 * frac(0.754877666 * h);
      const ring = Math.sqrt(1 - f * f);
      home[i * 3] = r * ring * Math.sin(longitude);
      home[i * 3 + 1] = r * f;
      home[i * 3 + 2] = r * ring * Math.cos(longitude);
    });
  });
  return home;
}

function buildLinks(
  edges: readonly GraphEdge[],
  indexById: ReadonlyMap<string, number>,
  template: Float32Array,
  n: number,
): GlobeLinks {
  const a: number[] = [];
  const b: number[] = [];
  const seen = new Set<number>();
  for (const edge of edges) {
    const x = indexById.get(edge.src);
    const y = indexById.get(edge.dst);
    if (x === undefined || y === undefined || x === y) continue;
    const lo = Math.min(x, y);
    const hi = Math.max(x, y);
    const key = lo * n + hi;
    if (seen.has(key)) continue;
    seen.add(key);
    a.push(x);
    b.push(y);
  }
  const count = a.length;
  const quiet = new Uint8Array(count);
  const ambient = new Uint8Array(count);
  const incident = Array.from({ length: n }, () => [] as number[]);
  for (let k = 0; k < count; k += 1) {
    const x = a[k] as number;
    const y = b[k] as number;
    const length = Math.hypot(
      (template[x * 3] as number) - (template[y * 3] as number),
      (template[x * 3 + 1] as number) - (template[y * 3 + 1] as number),
      (template[x * 3 + 2] as number) - (template[y * 3 + 2] as number),
    );
    quiet[k] = length < QUIET_LENGTH || k % QUIET_EVERY === 0 ? 1 : 0;
    ambient[k] = k % AMBIENT_EVERY === 0 ? 1 : 0;
    incident[x]?.push(k);
    incident[y]?.push(k);
  }
  return { count, a: Int32Array.from(a), b: Int32Array.from(b), quiet, ambient, incident };
}

export function buildGlobeData(nodes: readonly GraphNode[], edges: readonly GraphEdge[], now: number): GlobeData {
  const n = nodes.length;
  const indexById = new Map(nodes.map((node, i) => [node.id, i]));
  const category = Uint8Array.from(nodes, (node) => categoryIndex(node.type));
  const live = Uint8Array.from(nodes, (node) => {
    const t = node.created_at === null ? Number.NaN : Date.parse(node.created_at);
    return Number.isFinite(t) && now - t < LIVE_MS ? 1 : 0;
  });
  const template = layout(nodes, category);
  const links = buildLinks(edges, indexById, template, n);
  const degree = Int32Array.from(links.incident, (list) => list.length);
  const radius = Float32Array.from(degree, nodeRadius);
  const hubs = new Int32Array(memoryCategories.length).fill(-1);
  const categoryCounts = new Int32Array(memoryCategories.length);
  const sums = memoryCategories.map(() => [0, 0, 0]);
  for (let i = 0; i < n; i += 1) {
    const c = category[i] as number;
    categoryCounts[c] = (categoryCounts[c] ?? 0) + 1;
    const hub = hubs[c] as number;
    if (hub < 0 || (degree[i] as number) > (degree[hub] as number)) hubs[c] = i;
    const x = template[i * 3] as number;
    const y = template[i * 3 + 1] as number;
    const z = template[i * 3 + 2] as number;
    const length = Math.hypot(x, y, z) || 1;
    const sum = sums[c] as number[];
    sum[0] = (sum[0] as number) + x / length;
    sum[1] = (sum[1] as number) + y / length;
    sum[2] = (sum[2] as number) + z / length;
  }
  const categoryCentres = sums.map(([x = 0, y = 0, z = 0]) => {
    const length = Math.hypot(x, y, z);
    return length === 0 ? ([0, 0, 0] as const) : ([x / length, y / length, z / length] as const);
  });
  const home = template.map((v) => v * TEMPLATE_UNIT);
  return { n, nodes, indexById, category, live, home, links, degree, radius, hubs, categoryCentres, categoryCounts };
}

/** The longitude of a direction around the vertical axis, as the layout measures it. */
export function azimuthOf([x, , z]: readonly [number, number, number]): number {
  return Math.atan2(x, z);
}
