// The team and the cloud's health as an activity monitor shows them. Unlike
// the task feed, these answer a failed request with their empty form.
import { api } from '../cloud/api';
import { systemClock, type Clock } from '../clock';

export interface AgentRecord {
  readonly slug: string;
  readonly name: string;
  readonly role: string;
  readonly model: 'claude';
  readonly status: 'working' | 'idle' | 'offline';
  readonly last_heartbeat: string | null;
  readonly session_id: null;
  readonly recent_event_count_1h: 0;
}

export interface AgentsAnswer {
  readonly agents: AgentRecord[];
  readonly timestamp: string;
}

export interface HealthSummary {
  readonly bus: { readonly connected: boolean; readonly latency_ms: null; readonly tables: Record<string, never> };
  readonly containers: readonly never[];
  readonly handoffs: {
    readonly active_tasks: readonly never[];
    readonly paused_tasks: readonly never[];
    readonly stale_triggers: readonly never[];
  };
  readonly timestamp: string;
}

const text = (value: unknown): string => (typeof value === 'string' ? value : '');

function statusOf(status: unknown): AgentRecord['status'] {
  if (status === 'working') return 'working';
  return status === 'active' || status === 'idle' ? 'idle' : 'offline';
}

export function agentsFrom(answer: unknown, now: number): AgentsAnswer {
  const members = Array.isArray(answer)
    ? (answer.filter((item) => typeof item === 'object' && item !== null) as Record<string, unknown>[])
    : [];
  const agents = members.map((member): AgentRecord => {
    const name = text(member.name) || text(member.agent_name);
    return {
      slug: name.toLowerCase(),
      name,
      role: text(member.role) || text(member.agent_type) || 'companion',
      model: 'claude',
      status: statusOf(member.status),
      last_heartbeat: text(member.updated_at) || null,
      session_id: null,
      recent_event_count_1h: 0,
    };
  });
  return { agents, timestamp: new Date(now).toISOString() };
}

/** The team's activity records; none when the cloud could not be asked. */
export async function fetchAgents(clock: Clock = systemClock): Promise<AgentsAnswer | null> {
  try {
    return agentsFrom(await api.helpers.list<unknown>(), clock.now());
  } catch {
    return null;
  }
}

export function healthFrom(answer: unknown, now: number): HealthSummary {
  const connected = (answer as { status?: unknown } | null)?.status === 'ok';
  return {
    bus: { connected, latency_ms: null, tables: {} },
    containers: [],
    handoffs: { active_tasks: [], paused_tasks: [], stale_triggers: [] },
    timestamp: new Date(now).toISOString(),
  };
}

/** The cloud's health; not connected when it could not be asked. */
export async function fetchHealth(clock: Clock = systemClock): Promise<HealthSummary> {
  let answer: unknown = null;
  try {
    answer = await api.system.health<unknown>();
  } catch {
    // a failed request reads as not connected
  }
  return healthFrom(answer, clock.now());
}
