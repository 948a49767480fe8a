// The memory graph while the brain is in view: loaded once, polled while the
// cloud is still building it, kept current from the stream's node events, and
// summarised into the focus store for the panels that read it.
import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import { api } from '../cloud/api';
import { systemClock, type Clock, type TimerHandle } from '../clock';
import { useBrainFocusStore } from '../../stores/brain-focus-store';
import { useSwarmStore } from '../../stores/swarm-store';
import { buildInventory, computeEmphasis, countByCategory, type Emphasis } from './filters';
import {
  GRAPH_EVENTS,
  addedNode,
  applyMoved,
  applyRemoved,
  mergeAdded,
  readSnapshot,
  type GraphData,
} from './graph-data';
import type { GraphNode } from './model';
import { useMemorySearch } from './use-memory-search';

export const GRAPH_LIMIT = 5_000;
export const SEEDING_POLL_MS = 3_000;
/** About three minutes of polling. */
export const MAX_SEEDING_ANSWERS = 60;
export const ADDED_BATCH_MS = 600;

export type GraphState = 'loading' | 'seeding' | 'ready' | 'empty' | 'error';

export interface MemoryGraph extends GraphData {
  readonly state: GraphState;
  readonly refetch: () => void;
  /** Each node's brightness under the filters and the search, and what matched. */
  readonly emphasis: Emphasis;
}

const EMPTY_GRAPH: GraphData = { nodes: [], edges: [], bounds: null };

export function useMemoryGraph(clock: Clock = systemClock): MemoryGraph {
  const [state, setState] = useState<GraphState>('loading');
  const [graph, setGraph] = useState<GraphData>(EMPTY_GRAPH);
  const mounted = useRef(true);
  const generation = useRef(0);
  const seedingAnswers = useRef(0);
  const poll = useRef<TimerHandle | null>(null);

  const stopPolling = useCallback(() => {
    if (poll.current !== null) clock.clearTimeout(poll.current);
    poll.current = null;
  }, [clock]);

  const load = useCallback(() => {
    const read = () => {
      stopPolling();
      const mine = ++generation.current;
      const current = () => mounted.current && mine === generation.current;
      api.memoryGraph.snapshot({ limit: GRAPH_LIMIT }).then(
        (answer) => {
          if (!current()) return;
          const snapshot = readSnapshot(answer);
          if (snapshot.kind === 'seeding') {
            seedingAnswers.current += 1;
            if (seedingAnswers.current > MAX_SEEDING_ANSWERS) {
              setState('error');
              return;
            }
            setState('seeding');
            poll.current = clock.setTimeout(read, SEEDING_POLL_MS);
            return;
          }
          seedingAnswers.current = 0;
          setGraph({ nodes: snapshot.nodes, edges: snapshot.edges, bounds: snapshot.bounds });
          setState(snapshot.count === 0 || snapshot.nodes.length === 0 ? 'empty' : 'ready');
        },
        () => {
          if (current()) setState('error');
        },
      );
    };
    read();
  }, [clock, stopPolling]);

  const refetch = useCallback(() => {
    seedingAnswers.current = 0;
    setState('loading');
    load();
  }, [load]);

  useEffect(() => {
    mounted.current = true;
    load();
    return () => {
      mounted.current = false;
      stopPolling();
    };
  }, [load, stopPolling]);

  // Uploads and dashboard changes touch the graph: read it again.
  const knowledgeVersion = useSwarmStore((s) => s.knowledgeVersion);
  const seenVersion = useRef(knowledgeVersion);
  useEffect(() => {
    if (seenVersion.current === knowledgeVersion) return;
    seenVersion.current = knowledgeVersion;
    load();
  }, [knowledgeVersion, load]);

  useLiveUpdates(clock, setGraph, setState);

  const emphasis = usePublishedSummary(graph.nodes, clock);
  return { state, ...graph, refetch, emphasis };
}

function useLiveUpdates(
  clock: Clock,
  setGraph: (update: (graph: GraphData) => GraphData) => void,
  setState: (update: (state: GraphState) => GraphState) => void,
) {
  useEffect(() => {
    let queue: GraphNode[] = [];
    let flush: TimerHandle | null = null;
    const apply = () => {
      flush = null;
      const added = queue;
      queue = [];
      setGraph((graph) => ({ ...graph, nodes: mergeAdded(graph.nodes, added) }));
      setState((state) => (state === 'empty' ? 'ready' : state));
    };
    const onAdded = (event: Event) => {
      const node = addedNode((event as CustomEvent<unknown>).detail, clock.now());
      if (node === null) return;
      queue.push(node);
      flush ??= clock.setTimeout(apply, ADDED_BATCH_MS);
    };
    const onMoved = (event: Event) => {
      const detail = (event as CustomEvent<unknown>).detail;
      setGraph((graph) => {
        const nodes = applyMoved(graph.nodes, detail);
        return nodes === graph.nodes ? graph : { ...graph, nodes };
      });
    };
    const onRemoved = (event: Event) => {
      const detail = (event as CustomEvent<unknown>).detail;
      setGraph((graph) => applyRemoved(graph, detail));
    };
    window.addEventListener(GRAPH_EVENTS.added, onAdded);
    window.addEventListener(GRAPH_EVENTS.moved, onMoved);
    window.addEventListener(GRAPH_EVENTS.removed, onRemoved);
    return () => {
      if (flush !== null) clock.clearTimeout(flush);
      window.removeEventListener(GRAPH_EVENTS.added, onAdded);
      window.removeEventListener(GRAPH_EVENTS.moved, onMoved);
      window.removeEventListener(GRAPH_EVENTS.removed, onRemoved);
    };
  }, [clock, setGraph, setState]);
}

/** Counts, the inventory, the match count and the best match, handed to the store as the graph changes. */
function usePublishedSummary(nodes: readonly GraphNode[], clock: Clock): Emphasis {
  const { hits } = useMemorySearch(clock);
  const query = useBrainFocusStore((s) => s.query);
  const activeChips = useBrainFocusStore((s) => s.activeChips);
  const activeClusters = useBrainFocusStore((s) => s.activeClusters);
  const range = useBrainFocusStore((s) => s.timeRange);
  const emphasis = useMemo(
    () => computeEmphasis(nodes, { query, hits, activeChips, activeClusters, range }),
    [nodes, query, hits, activeChips, activeClusters, range],
  );
  useEffect(() => {
    const store = useBrainFocusStore.getState();
    store.setTypeCounts(countByCategory(nodes));
    store.setInventory(buildInventory(nodes));
  }, [nodes]);
  const active = query.trim() !== '';
  useEffect(() => {
    const store = useBrainFocusStore.getState();
    store.setMatchedCount(active ? emphasis.matched.size : null);
    if (!active || emphasis.bestMatchId === null) return;
    const best = nodes.find((n) => n.id === emphasis.bestMatchId);
    if (best && store.selected?.id !== best.id) store.selectNode(best, false);
  }, [active, emphasis, nodes]);
  return emphasis;
}
