// The team as the world's HUDs list it: one agent per helper record, with the
// few fields the agent lists read.
import { queryOptions, useQuery } from '@tanstack/react-query';
import { api } from './api';

export interface SwarmAgent {
  readonly slug: string;
  readonly name: string;
  readonly role: string;
  readonly model: string;
  readonly status: 'working' | 'idle' | 'offline';
  readonly last_heartbeat: string | null;
  readonly session_id: string | null;
  readonly recent_event_count_1h: number;
}

export const SWARM_AGENTS_KEY = ['swarm', 'agents'] as const;
export const SWARM_AGENTS_REFETCH_MS = 15_000;
export const SWARM_AGENTS_STALE_MS = 10_000;

const text = (value: unknown): string | null => (typeof value === 'string' && value !== '' ? value : null);

function agentStatus(status: unknown): SwarmAgent['status'] {
  if (status === 'working') return 'working';
  return status === 'active' || status === 'idle' ? 'idle' : 'offline';
}

/** The agents of a helpers answer; records without a name are left out. */
export function swarmAgentsFrom(answer: unknown): SwarmAgent[] {
  if (!Array.isArray(answer)) return [];
  return answer.flatMap((entry: unknown) => {
    if (typeof entry !== 'object' || entry === null) return [];
    const record = entry as Record<string, unknown>;
    const name = text(record.name);
    if (!name) return [];
    return [
      {
        slug: name.toLowerCase(),
        name,
        role: text(record.role) ?? text(record.agent_type) ?? 'companion',
        model: 'claude',
        status: agentStatus(record.status),
        last_heartbeat: text(record.updated_at),
        session_id: null,
        recent_event_count_1h: 0,
      },
    ];
  });
}

export const swarmAgentsQuery = () =>
  queryOptions({
    queryKey: SWARM_AGENTS_KEY,
    queryFn: async () => swarmAgentsFrom(await api.helpers.list<unknown>()),
    refetchInterval: SWARM_AGENTS_REFETCH_MS,
    staleTime: SWARM_AGENTS_STALE_MS,
  });

export function useSwarmAgents() {
  const query = useQuery(swarmAgentsQuery());
  return {
    agents: query.data ?? [],
    timestamp: null,
    isLoading: query.isLoading,
    error: query.error,
  };
}
