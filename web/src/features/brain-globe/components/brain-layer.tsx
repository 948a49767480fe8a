// The brain's layer over the world: while the memory occupant is focused it
// holds the graph, draws it as a globe where 3D can be drawn, and shows how
// its loading goes. The globe's 3D code loads the first time it is needed.
import { lazy, Suspense, useEffect, useMemo, useState, type ReactNode } from 'react';
import { WorldSurface } from '../../../components/world/world-surface';
import { FOG_COLOR } from '../../../lib/memory/globe/look';
import { LIVE_MS } from '../../../lib/memory/globe/runtime';
import { useMemoryGraph } from '../../../lib/memory/use-memory-graph';
import { useBrainFocusStore } from '../../../stores/brain-focus-store';
import { useSwarmStore } from '../../../stores/swarm-store';
import type { GraphEdge, GraphNode } from '../../../lib/memory/model';
import { resetGlobeControl } from '../hooks/globe-control';
import { GlobeToolbar } from './globe-toolbar';
import { MemoryDrawer } from './memory-drawer';
import { MemoryStatus } from './memory-status';

const MemoryGlobe = lazy(() => import('./memory-globe'));

/** `children`: what the route draws over the globe while the brain is focused. */
export function BrainLayer({ children }: { readonly children?: ReactNode }) {
  const graph = useMemoryGraph();
  const [drawn, setDrawn] = useState<number | null>(null);
  // Mounted only while the brain is focused: losing focus clears the selection.
  useEffect(
    () => () => {
      useBrainFocusStore.getState().selectNode(null);
      resetGlobeControl();
    },
    [],
  );
  // The layer outlives the brain's focus while the globe slides out; input and the selection end with the focus.
  const focused = useSwarmStore((s) => s.orchestrators[s.focusIndex]?.kind === 'brain');
  useEffect(() => {
    if (!focused) useBrainFocusStore.getState().selectNode(null);
  }, [focused]);
  useEscapeClears();
  const selected = useBrainFocusStore((s) => s.selected);
  const cardOpen = useBrainFocusStore((s) => s.cardOpen);
  const byId = useMemo(() => new Map(graph.nodes.map((n) => [n.id, n])), [graph.nodes]);
  const open = selected !== null && cardOpen ? byId.get(selected.id) : undefined;
  return (
    <div
      data-brain-nodes={drawn ?? undefined}
      className="pointer-events-none absolute inset-0"
      style={{ background: `radial-gradient(ellipse at 50% 45%, rgba(5,7,13,0.55), ${FOG_COLOR}f0 75%)` }}
    >
      {graph.state === 'ready' && (
        <WorldSurface fallback={null}>
          <Suspense fallback={null}>
            <MemoryGlobe
              interactive={focused}
              nodes={graph.nodes}
              edges={graph.edges}
              emphasis={graph.emphasis.emphasis}
              onDrawn={setDrawn}
            />
          </Suspense>
          {focused && <GlobeToolbar />}
        </WorldSurface>
      )}
      <MemoryStatus state={graph.state} onRetry={graph.refetch} />
      {open && (
        <MemoryDrawer
          key={open.id}
          node={open}
          {...neighbourhood(open, graph.edges, byId)}
          loaded={(id) => byId.get(id)}
          onClose={() => useBrainFocusStore.getState().selectNode(null)}
          onSelect={(node) => useBrainFocusStore.getState().selectNode(node)}
          onWhereFrom={() => useBrainFocusStore.getState().requestFlyTo(open.id)}
        />
      )}
      {children}
    </div>
  );
}

/** The node's loaded neighbours, its degree and whether it is new. */
function neighbourhood(node: GraphNode, edges: readonly GraphEdge[], byId: ReadonlyMap<string, GraphNode>) {
  const ids = new Set<string>();
  for (const e of edges) {
    if (e.src === node.id && e.dst !== node.id && byId.has(e.dst)) ids.add(e.dst);
    if (e.dst === node.id && e.src !== node.id && byId.has(e.src)) ids.add(e.src);
  }
  const created = node.created_at === null ? Number.NaN : Date.parse(node.created_at);
  return {
    degree: ids.size,
    live: Number.isFinite(created) && Date.now() - created < LIVE_MS,
    loadedNeighbours: [...ids].map((id) => byId.get(id) as GraphNode),
  };
}

/** Escape, anywhere while the brain is focused: closes the drawer, or clears a selection without one. */
function useEscapeClears() {
  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      if (event.key !== 'Escape') return;
      const store = useBrainFocusStore.getState();
      if (store.selected !== null) store.selectNode(null);
    };
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, []);
}
