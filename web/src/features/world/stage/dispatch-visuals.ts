// Work moving between the user's companions, drawn from the activity events:
// a dispatch from the lead or a companion to another companion becomes a
// stream between their orbs, one to a bot becomes a sub-agent orb growing out
// of its parent, and a completion dissolves that orb. The first list only
// marks what was already there; a dispatch whose parent is not in the world
// yet waits up to two seconds for it.
import { activityKeys } from '../../../lib/activity/task-feed';
import type { Clock, TimerHandle } from '../../../lib/clock';
import type { RosterEntry, SpawnedOrb } from '../../../stores/swarm-store';

export interface ActivityEvent {
  readonly id: string | number;
  readonly event_type: string;
  readonly agent_name?: string | null;
  readonly detail?: string | null;
  readonly correlation_id?: string | null;
}

export interface InflightTask {
  readonly correlation_id?: string | null;
  readonly agent_name?: string | null;
}

export interface AgentNames {
  resolveAgentName(name: string): string;
  parseChildAgentFromDetail(detail: string): string | undefined;
  isOrchestrator(slug: string): boolean;
  getParentId(slug: string): string;
}

export interface DispatchSwarm {
  readonly orchestrators: readonly RosterEntry[];
  readonly spawnedOrbs: readonly SpawnedOrb[];
  spawnOrb(parentId: string, taskId: string, agentId?: string): void;
  stabilizeOrb(id: string): void;
  dissolveOrb(id: string): void;
  fireOrchestratorCone(targetId: string, correlationId: string): void;
  fireCone(sourceId: string, targetId: string, correlationId: string): void;
}

export interface DispatchDeps {
  readonly swarm: () => DispatchSwarm;
  readonly names: AgentNames;
  readonly invalidate: (key: readonly string[]) => void;
  readonly clock: Clock;
  readonly log?: (message: string) => void;
  readonly warn?: (message: string) => void;
}

export const INFLIGHT_KEY = activityKeys.inflight;
/** Every completed-task list, whatever its length. */
export const COMPLETED_KEY = ['swarm', 'completed'] as const;
export const QUEUE_RETRY_MS = 500;
export const QUEUE_LIMIT_MS = 2000;
const SEEN_LIMIT = 500;
const SEEN_KEPT = 300;
const COMPLETIONS = new Set(['task_complete', 'task_done', 'task_error', 'task_failed']);

interface QueuedDispatch {
  readonly parent: string;
  readonly correlationId: string;
  readonly child: string;
  readonly at: number;
}

const isSystem = (slug: string) => slug.startsWith('_');
const short = (correlationId: string) => correlationId.slice(0, 8);

/** The roster id of an agent named by slug: an entry with that id, or whose name is that slug. */
export function rosterIdOf(roster: readonly RosterEntry[], slug: string): string | undefined {
  return roster.find((entry) => entry.kind === undefined && (entry.id === slug || entry.label.toLowerCase() === slug))
    ?.id;
}

export class DispatchVisuals {
  private readonly handled = new Set<string>();
  private seen = new Set<string>();
  private primed = false;
  private queue: QueuedDispatch[] = [];
  private timer: TimerHandle | null = null;
  private readonly log: (message: string) => void;
  private readonly warn: (message: string) => void;

  constructor(private readonly deps: DispatchDeps) {
    this.log = deps.log ?? ((message) => console.info(message));
    this.warn = deps.warn ?? ((message) => console.warn(message));
  }

  /** Starts the queue's retries every 500 ms; answers what stops them. */
  start(): () => void {
    const tick = () => {
      this.retryQueue();
      this.timer = this.deps.clock.setTimeout(tick, QUEUE_RETRY_MS);
    };
    this.timer = this.deps.clock.setTimeout(tick, QUEUE_RETRY_MS);
    return () => {
      if (this.timer !== null) this.deps.clock.clearTimeout(this.timer);
      this.timer = null;
    };
  }

  /** The current activity list: each event not seen before is handled once. */
  take(events: readonly ActivityEvent[]): void {
    if (events.length === 0) return;
    if (!this.primed) {
      this.primed = true;
      for (const event of events) this.seen.add(String(event.id));
      this.trimSeen();
      return;
    }
    for (const event of events) {
      const key = String(event.id);
      if (this.seen.has(key)) continue;
      this.seen.add(key);
      this.handle(event);
    }
    this.trimSeen();
  }

  /** The running and queued tasks at mount: each bot's task gets its orb at once, fully grown. */
  spawnInflight(tasks: readonly InflightTask[]): void {
    const { names } = this.deps;
    for (const task of tasks) {
      const correlationId = task.correlation_id;
      if (!correlationId || this.handled.has(correlationId)) continue;
      const child = names.resolveAgentName(task.agent_name ?? 'unknown');
      if (isSystem(child) || names.isOrchestrator(child)) continue;
      const parent = names.getParentId(child);
      const parentId = rosterIdOf(this.deps.swarm().orchestrators, parent);
      if (parentId === undefined) continue;
      this.handled.add(correlationId);
      this.log(`[swarm-orb] Inflight: parent=${parent} child=${child} corr=${short(correlationId)}`);
      const swarm = this.deps.swarm();
      swarm.spawnOrb(parentId, correlationId, child);
      swarm.stabilizeOrb(`${parentId}-${correlationId}`);
    }
  }

  /** Spawns queued dispatches whose parent has come; drops those older than two seconds. */
  retryQueue(): void {
    if (this.queue.length === 0) return;
    const now = this.deps.clock.now();
    const waiting: QueuedDispatch[] = [];
    for (const item of this.queue) {
      const parentId = rosterIdOf(this.deps.swarm().orchestrators, item.parent);
      if (parentId !== undefined) this.deps.swarm().spawnOrb(parentId, item.correlationId, item.child);
      else if (now - item.at < QUEUE_LIMIT_MS) waiting.push(item);
      else this.warn(`[swarm-orb] Dropping: unknown parent "${item.parent}"`);
    }
    this.queue = waiting;
  }

  private handle(event: ActivityEvent) {
    const correlationId = event.correlation_id;
    if (!correlationId) return;
    if (event.event_type === 'agent_dispatched') this.dispatched(event, correlationId);
    else if (isCompletion(event)) this.completed(correlationId);
  }

  private dispatched(event: ActivityEvent, correlationId: string) {
    if (this.handled.has(correlationId)) return;
    this.handled.add(correlationId);
    const { names } = this.deps;
    const sender = names.resolveAgentName(event.agent_name ?? 'unknown');
    const child = names.resolveAgentName(names.parseChildAgentFromDetail(event.detail ?? '') ?? 'unknown');
    if (isSystem(sender) || isSystem(child)) return;
    const swarm = this.deps.swarm();
    const corr = short(correlationId);
    if (sender === 'olvy' && names.isOrchestrator(child)) {
      this.log(`[swarm-orb] Olv cone → ${child} corr=${corr}`);
      swarm.fireOrchestratorCone(child, correlationId);
    } else if (names.isOrchestrator(sender) && names.isOrchestrator(child)) {
      this.log(`[swarm-orb] ${sender} cone → ${child} corr=${corr}`);
      swarm.fireCone(sender, child, correlationId);
    } else {
      const parent = names.getParentId(child);
      this.log(`[swarm-orb] Dispatch: parent=${parent} child=${child} corr=${corr}`);
      const parentId = rosterIdOf(swarm.orchestrators, parent);
      if (parentId !== undefined) swarm.spawnOrb(parentId, correlationId, child);
      else this.queue.push({ parent, correlationId, child, at: this.deps.clock.now() });
    }
    this.deps.invalidate(INFLIGHT_KEY);
  }

  private completed(correlationId: string) {
    const swarm = this.deps.swarm();
    const orb = swarm.spawnedOrbs.find(
      (candidate) => candidate.taskId === correlationId && candidate.state !== 'dissolving',
    );
    if (orb) {
      this.log(`[swarm-orb] Completion: dissolving ${orb.id}`);
      swarm.dissolveOrb(orb.id);
    }
    this.deps.invalidate(INFLIGHT_KEY);
    this.deps.invalidate(COMPLETED_KEY);
  }

  private trimSeen() {
    if (this.seen.size <= SEEN_LIMIT) return;
    this.seen = new Set([...this.seen].slice(-SEEN_KEPT));
  }
}

function isCompletion(event: ActivityEvent): boolean {
  if (event.event_type === 'task_status_updated') return (event.detail ?? '').includes('status=completed');
  return COMPLETIONS.has(event.event_type);
}
