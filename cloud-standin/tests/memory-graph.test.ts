// The memory graph, its search and the forget of a memory, as the brain reads them.
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { startTestStandin, type TestStandin } from './support/standin';

interface Snapshot {
  state?: string;
  nodes: {
    id: string;
    type: string;
    label: string;
    level: number;
    payload_type: string | null;
    payload_id: string | null;
  }[];
  edges: { src: string; dst: string }[];
  counts: { nodes: number };
}

describe('memory graph', () => {
  let t: TestStandin;
  const snapshot = async (limit?: number) => (await t.api.memoryGraph.snapshot({ limit })) as Snapshot;
  const status = async (call: Promise<unknown>) =>
    call.then(
      () => 200,
      (e: { status?: number }) => e.status,
    );

  beforeEach(async () => {
    t = await startTestStandin();
    await t.signIn('ada@harbour.test');
  });
  afterEach(() => t.close());

  it('seeds twelve linked nodes over every category, with two clusters, a forgettable memory and a fact', async () => {
    const graph = await snapshot(5000);
    expect(graph.counts.nodes).toBe(12);
    expect(graph.nodes).toHaveLength(12);
    const types = new Set(graph.nodes.map((n) => n.type));
    for (const type of ['memory', 'fact', 'person', 'topic', 'epoch', 'event', 'cluster'])
      expect(types).toContain(type);
    expect(types.has('file') || types.has('page') || types.has('knowledge')).toBe(true);
    expect(graph.nodes.filter((n) => n.level >= 1).map((n) => n.label)).toEqual(['Context Summary: Taxes', 'Trips']);
    expect(graph.nodes.find((n) => n.label === 'Q3 plan')).toMatchObject({
      payload_type: 'memory',
      payload_id: 'mem-q3',
    });
    const ids = new Set(graph.nodes.map((n) => n.id));
    expect(graph.edges.length).toBeGreaterThan(10);
    expect(graph.edges.every((e) => ids.has(e.src) && ids.has(e.dst))).toBe(true);
    // A limit keeps only the edges between the nodes it keeps.
    const small = await snapshot(3);
    const kept = new Set(small.nodes.map((n) => n.id));
    expect(small.nodes).toHaveLength(3);
    expect(small.edges.every((e) => kept.has(e.src) && kept.has(e.dst))).toBe(true);
  });

  it('answers seeding, a replaced graph, or 500 as the control sets, and journals the reads', async () => {
    expect((await t.control('/memory-graph', { method: 'PUT', body: { state: 'seeding' } })).status).toBe(200);
    expect(await snapshot(5000)).toEqual({ state: 'seeding' });
    await t.control('/memory-graph', { method: 'PUT', body: { state: 'ready', nodes: [{ id: 'a' }], edges: [] } });
    expect((await snapshot()).nodes.map((n) => n.id)).toEqual(['a']);
    await t.control('/memory-graph', { method: 'PUT', body: { fail: true } });
    expect(await status(snapshot())).toBe(500);
    const journal = (await t.control('/journal?operation=memoryGraph.snapshot')).body.entries as { status: number }[];
    expect(journal.map((e) => e.status)).toEqual([200, 200, 500]);
  });

  it.each([[{ state: 'gone' }], [{ nodes: [{ label: 'no id' }] }], [{ edges: [{ src: 'a' }] }], [{ fail: 'yes' }]])(
    'refuses the control body %j and changes nothing',
    async (body) => {
      expect((await t.control('/memory-graph', { method: 'PUT', body })).status).toBe(400);
      expect((await snapshot()).nodes).toHaveLength(12);
    },
  );

  it('searches the labels, and is slowed or failed by its control', async () => {
    const found = (await t.api.search.query('lisbon')) as { results: { node_id: string }[] };
    expect(found.results.map((r) => r.node_id)).toEqual(['t-lisbon', 'k-itinerary']);
    await t.control('/search', { method: 'PUT', body: { fail: true } });
    expect(await status(t.api.search.query('lisbon'))).toBe(500);
    expect((await t.control('/search', { method: 'PUT', body: { delay_ms: -1 } })).status).toBe(400);
  });

  it("tells a node's neighbours, and forgets a memory by its id with its edges", async () => {
    const detail = (await t.api.memoryGraph.node('m-q3')) as { snippet: string; neighbours: { id: string }[] };
    expect(detail.snippet).toMatch(/client portal/);
    expect(detail.neighbours.map((n) => n.id).sort()).toEqual(['e-offsite', 'p-maya']);
    expect(await status(t.api.memory.forget('fact-oat'))).toBe(404);
    await t.api.memory.forget('mem-q3');
    const graph = await snapshot();
    expect(graph.nodes.map((n) => n.id)).not.toContain('m-q3');
    expect(graph.edges.some((e) => e.src === 'm-q3' || e.dst === 'm-q3')).toBe(false);
    await t.control('/fail-next', { body: { operation: 'memory.forget' } });
    expect(await status(t.api.memory.forget('mem-q3'))).toBe(500);
  });
});
