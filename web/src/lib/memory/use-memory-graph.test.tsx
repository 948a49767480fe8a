import { QueryClient, QueryClientProvider } from '@tanstack/react-query';
import { act, renderHook, waitFor } from '@testing-library/react';
import { http, HttpResponse } from 'msw';
import type { ReactNode } from 'react';
import { describe, expect, it } from 'vitest';
import { at, cloud } from '../../test/cloud';
import { ManualClock } from '../../test/fakes';
import { useBrainFocusStore } from '../../stores/brain-focus-store';
import { useSwarmStore } from '../../stores/swarm-store';
import { GRAPH_EVENTS } from './graph-data';
import { useMemoryGraph } from './use-memory-graph';

type Answer = () => Response | Promise<Response>;

/** Serves the snapshot from `answers` in turn (the last one repeats) and counts the reads. */
function serveGraph(...answers: Answer[]) {
  const seen = { reads: 0, urls: [] as string[] };
  cloud.use(
    http.get(at('/memory-graph'), ({ request }) => {
      seen.urls.push(new URL(request.url).search);
      const answer = answers[Math.min(seen.reads, answers.length - 1)] as Answer;
      seen.reads += 1;
      return answer();
    }),
  );
  return seen;
}

const seeding: Answer = () => HttpResponse.json({ state: 'seeding' });
const graph =
  (nodes: Record<string, unknown>[], edges: Record<string, unknown>[] = []): Answer =>
  () =>
    HttpResponse.json({ nodes, edges, bounds: {}, counts: { nodes: nodes.length } });
const failed: Answer = () => HttpResponse.json({ detail: 'down' }, { status: 500 });

function mount(clock = new ManualClock()) {
  const client = new QueryClient();
  const wrapper = ({ children }: { children: ReactNode }) => (
    <QueryClientProvider client={client}>{children}</QueryClientProvider>
  );
  const hook = renderHook(() => useMemoryGraph(clock), { wrapper });
  return { ...hook, clock };
}

const raise = (name: string, detail: unknown) =>
  act(() => void window.dispatchEvent(new CustomEvent(name, { detail })));

describe('loading the memory graph', () => {
  it('asks for 5,000 nodes and gives up after 61 seeding answers without a 62nd read', async () => {
    const seen = serveGraph(seeding);
    const { result, clock } = mount();
    expect(result.current.state).toBe('loading');
    for (let answered = 1; answered <= 60; answered += 1) {
      await waitFor(() => expect(clock.pending()).toEqual([3_000]), { interval: 5 });
      expect(result.current.state).toBe('seeding');
      act(() => clock.advance(3_000));
    }
    await waitFor(() => expect(result.current.state).toBe('error'));
    act(() => clock.advance(30_000));
    expect(seen.reads).toBe(61);
    expect(clock.pending()).toEqual([]);
    expect(seen.urls[0]).toBe('?limit=5000');
  }, 20_000);

  it('stops polling once the graph comes, and reads nothing after unmounting', async () => {
    const seen = serveGraph(seeding, graph([{ id: 'a' }]));
    const { result, clock, unmount } = mount();
    await waitFor(() => expect(clock.pending()).toEqual([3_000]));
    act(() => clock.advance(3_000));
    await waitFor(() => expect(result.current.state).toBe('ready'));
    expect(clock.pending()).toEqual([]);

    const second = serveGraph(seeding);
    const other = mount();
    await waitFor(() => expect(other.clock.pending()).toEqual([3_000]));
    other.unmount();
    act(() => other.clock.advance(30_000));
    expect(second.reads).toBe(1);
    unmount();
    expect(seen.reads).toBe(2);
  });

  it.each<[string, Answer, string]>([
    ['a graph with no nodes is empty', graph([]), 'empty'],
    ['a refused read is an error', failed, 'error'],
    ['a graph is ready', graph([{ id: 'a' }]), 'ready'],
  ])('%s', async (_, answer, state) => {
    serveGraph(answer);
    const { result } = mount();
    await waitFor(() => expect(result.current.state).toBe(state));
  });

  it('reads again on retry and when the knowledge changes', async () => {
    const seen = serveGraph(failed, graph([{ id: 'a' }]));
    const { result } = mount();
    await waitFor(() => expect(result.current.state).toBe('error'));
    act(() => result.current.refetch());
    await waitFor(() => expect(result.current.state).toBe('ready'));
    act(() => useSwarmStore.getState().invalidateKnowledgeGraph());
    await waitFor(() => expect(seen.reads).toBe(3));
  });
});

describe('live changes', () => {
  it("applies three quick additions in one update, keeping a known node's first time", async () => {
    serveGraph(graph([{ id: 'old', type: 'fact', label: 'Old', created_at: '2026-01-01T00:00:00.000Z' }]));
    const { result, clock } = mount();
    await waitFor(() => expect(result.current.state).toBe('ready'));
    let updates = 0;
    const stop = useBrainFocusStore.subscribe((s, prev) => {
      if (s.typeCounts !== prev.typeCounts) updates += 1;
    });
    clock.time = 1_000;
    raise(GRAPH_EVENTS.added, { node_id: 'n1', label: 'First' });
    act(() => clock.advance(200));
    raise(GRAPH_EVENTS.added, { node_id: 'n2', node_type: 'person' });
    act(() => clock.advance(200));
    raise(GRAPH_EVENTS.added, { node_id: 'old', label: 'Renamed' });
    raise(GRAPH_EVENTS.added, { label: 'no id' });
    expect(result.current.nodes).toHaveLength(1);
    act(() => clock.advance(200));
    stop();
    expect(updates).toBe(1);
    expect(useBrainFocusStore.getState().typeCounts).toMatchObject({ memories: 2, people: 1 });
    expect(result.current.nodes.map((n) => [n.id, n.label, n.created_at])).toEqual([
      ['old', 'Renamed', '2026-01-01T00:00:00.000Z'],
      ['n1', 'First', new Date(1_000).toISOString()],
      ['n2', '', new Date(1_200).toISOString()],
    ]);
  });

  it('turns an empty graph ready when a node arrives', async () => {
    serveGraph(graph([]));
    const { result, clock } = mount();
    await waitFor(() => expect(result.current.state).toBe('empty'));
    raise(GRAPH_EVENTS.added, { node_id: 'n1', label: 'First' });
    act(() => clock.advance(600));
    expect(result.current.state).toBe('ready');
  });

  it('moves a node and removes nodes with their edges', async () => {
    serveGraph(
      graph(
        [{ id: 'a', label: 'A' }, { id: 'b' }, { id: 'c' }],
        [
          { src: 'a', dst: 'b' },
          { src: 'b', dst: 'c' },
          { src: 'a', dst: 'c' },
        ],
      ),
    );
    const { result } = mount();
    await waitFor(() => expect(result.current.state).toBe('ready'));
    raise(GRAPH_EVENTS.moved, { node_id: 'a', x: 4, label: 'Alpha', y: 'not a number' });
    expect(result.current.nodes[0]).toMatchObject({ id: 'a', x: 4, y: 0, label: 'Alpha' });
    raise(GRAPH_EVENTS.removed, { node_ids: ['b'] });
    expect(result.current.nodes.map((n) => n.id)).toEqual(['a', 'c']);
    expect(result.current.edges).toEqual([{ src: 'a', dst: 'c' }]);
  });
});

describe('what the graph publishes', () => {
  it('selects the best match without its drawer and counts matches while a query is active', async () => {
    serveGraph(
      graph([
        { id: 'a', label: 'Q3 plan' },
        { id: 'b', label: 'Trip', type: 'person' },
      ]),
    );
    cloud.use(http.get(at('/search'), () => HttpResponse.json({ results: [{ node_id: 'b' }] })));
    const { result, clock } = mount();
    await waitFor(() => expect(result.current.state).toBe('ready'));
    expect(useBrainFocusStore.getState()).toMatchObject({ matchedCount: null, selected: null });
    act(() => useBrainFocusStore.getState().setQuery('plan'));
    await waitFor(() => expect(useBrainFocusStore.getState().matchedCount).toBe(1));
    expect(useBrainFocusStore.getState()).toMatchObject({ selected: { id: 'a' }, cardOpen: false });
    act(() => clock.advance(250));
    await waitFor(() => expect(useBrainFocusStore.getState().matchedCount).toBe(2));
    expect(useBrainFocusStore.getState().selected?.id).toBe('b');
    act(() => useBrainFocusStore.getState().clearQuery());
    await waitFor(() => expect(useBrainFocusStore.getState().matchedCount).toBeNull());
  });
});
