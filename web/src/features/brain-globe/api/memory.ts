// The memory drawer's cloud calls: a node's detail, read once per node while
// its drawer is open, and forgetting a stored memory.
import { useQuery } from '@tanstack/react-query';
import { api } from '../../../lib/cloud/api';
import type { NodeDetail } from '../../../lib/memory/model';

export const nodeDetailKey = (id: string) => ['memory-graph-node', id] as const;

export function useNodeDetail(id: string) {
  return useQuery({
    queryKey: nodeDetailKey(id),
    queryFn: () => api.memoryGraph.node<NodeDetail>(id),
    staleTime: Infinity,
  });
}

export const forgetMemory = (memoryId: string) => api.memory.forget(memoryId);
