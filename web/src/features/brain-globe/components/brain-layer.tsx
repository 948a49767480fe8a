// The brain's layer over the world: while the memory occupant is focused it
// holds the graph and shows how its loading goes.
import { useMemoryGraph } from '../../../lib/memory/use-memory-graph';
import { MemoryStatus } from './memory-status';

export function BrainLayer() {
  const graph = useMemoryGraph();
  return (
    <div className="pointer-events-none absolute inset-0">
      <MemoryStatus state={graph.state} onRetry={graph.refetch} />
    </div>
  );
}
