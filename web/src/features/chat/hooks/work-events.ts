// The work events of the tenant stream: delegations between companions, bots,
// tool steps and automation runs become live steps, status lines, busy marks,
// open delegation pairs, notifications and the world's dispatch visuals.
import type { Clock, TimerHandle } from '../../../lib/clock';
import { recurringTasksKey } from '../../../lib/cloud/recurring-tasks';
import { requestArtifactWindowOpen } from '../../../lib/page/artifact-window';
import type { ChatArtifact, ChatState, StatusAck, StepPhase } from '../../../stores/chat-store';
import { useNotificationStore } from '../../../stores/notification-store';
import { accentOfAgent } from '../../../stores/orb-themes';
import { useRegionStore } from '../../../stores/region-store';
import { useSwarmStore } from '../../../stores/swarm-store';
import { useRunningRoutinesStore } from '../../../stores/work-stores';
import type { StreamHandlers } from './event-routes';
import type { Payload, StreamContext } from './stream-context';
import { KE_EXTERNAL_UPDATE_EVENT } from '../../../lib/page/knowledge-events';

export { KE_EXTERNAL_UPDATE_EVENT };

/** A completion from a status acknowledgement is shown no sooner than this after its step appeared. */
export const MIN_STEP_SHOWN_MS = 650;
/** After a finished delegation, the requester's history is read again. */
export const COMPLETION_REFRESH_MS = 20_000;
export const BRIEF_MAX = 160;

const PHASES: ReadonlySet<string> = new Set(['received', 'executing', 'reviewing', 'complete', 'failed']);
const BUSY_STATES = new Set(['working', 'delegating', 'thinking', 'active', 'queued', 'error']);
const THINKING_STATES = new Set(['working', 'thinking']);
const DELEGATION_TEXT = /dispatch|delegat/i;

type Raw = Readonly<Record<string, unknown>>;
const record = (value: unknown): Raw =>
  typeof value === 'object' && value !== null && !Array.isArray(value) ? (value as Raw) : {};
const filled = (value: unknown): string | undefined => (typeof value === 'string' && value !== '' ? value : undefined);
const slugOfName = (value: unknown) => filled(value)?.toLowerCase();

export type ToolFacts = Pick<StatusAck, 'toolName' | 'detail' | 'ok' | 'durationMs' | 'resultPreview'>;

/** The tool facts a payload carries; absent ones are left out. */
export function toolFacts(payload: Payload): ToolFacts {
  const facts: { -readonly [K in keyof ToolFacts]: ToolFacts[K] } = {};
  const toolName = filled(payload.tool_name) ?? filled(payload.tool);
  if (toolName !== undefined) facts.toolName = toolName;
  const detail = filled(payload.detail);
  if (detail !== undefined) facts.detail = detail;
  if (typeof payload.ok === 'boolean') facts.ok = payload.ok;
  if (typeof payload.duration_ms === 'number' && Number.isFinite(payload.duration_ms))
    facts.durationMs = payload.duration_ms;
  const preview = filled(payload.result_preview);
  if (preview !== undefined) facts.resultPreview = preview;
  return facts;
}

/** The first sentence, cut at a word boundary when it runs longer than 160 characters. */
export function briefOf(summary: string): string {
  const end = /[.!?](\s|$)/.exec(summary);
  const sentence = (end ? summary.slice(0, end.index + 1) : summary).trim();
  if (sentence.length <= BRIEF_MAX) return sentence;
  const cut = sentence.slice(0, BRIEF_MAX);
  // A cut that falls inside a word drops that word's beginning.
  const whole = /\s/.test(sentence.charAt(BRIEF_MAX)) ? cut : cut.replace(/\S+$/, '');
  return `${whole.trimEnd()}…`;
}

/** "web_search" -> "web-search": lower case, every other run of characters one hyphen. */
export const toolKey = (name: string): string => name.toLowerCase().replace(/[^a-z0-9]+/g, '-');

const withoutEllipsis = (text: string) => text.replace(/\.\.\.$/, '').trim();

function artifactsOf(value: unknown): ChatArtifact[] | undefined {
  if (!Array.isArray(value)) return undefined;
  return value.map((item) => {
    const raw = record(item);
    const artifact: Record<string, string> = {};
    for (const key of ['type', 'title', 'action_label', 'action_type', 'action_target'] as const) {
      const text = filled(raw[key]);
      if (text !== undefined) artifact[key] = text;
    }
    return artifact as ChatArtifact;
  });
}

function timeOf(value: unknown): number | undefined {
  const ms = typeof value === 'number' ? value : typeof value === 'string' ? Date.parse(value) : NaN;
  return Number.isFinite(ms) ? ms : undefined;
}

export interface WorkState {
  readonly chat: () => ChatState;
  readonly clock: Clock;
  readonly context: StreamContext;
  /** Reads the companion's newest replies again, those since `since` (ms). */
  readonly refreshHistory: (slug: string, since?: number) => unknown;
  /** 0 to 1; for the ids of voice tool steps. */
  readonly random?: () => number;
}

export interface WorkHandlers {
  readonly handlers: Partial<StreamHandlers>;
  /** Drops the timers still waiting. */
  stop(): void;
}

export function createWorkHandlers(state: WorkState): WorkHandlers {
  const { chat, clock, context } = state;
  const random = state.random ?? Math.random;
  const companionIds = context.companionCache;
  const timers = new Set<TimerHandle>();
  const nowIso = () => new Date(clock.now()).toISOString();

  function later(ms: number, run: () => void) {
    const handle = clock.setTimeout(() => {
      timers.delete(handle);
      run();
    }, ms);
    timers.add(handle);
  }

  const notify = (fields: { id: string; type: string; agentName: string; summary: string; companionSlug?: string }) =>
    useNotificationStore.getState().push({
      id: fields.id,
      type: fields.type,
      agentName: fields.agentName,
      summary: fields.summary,
      timestamp: nowIso(),
      ...(fields.companionSlug !== undefined ? { companionSlug: fields.companionSlug } : {}),
    });

  const pulse = (id: string | undefined) => {
    if (id) useSwarmStore.getState().triggerDispatchPulse(id);
  };

  const statusLine = (slug: string, id: string, content: string, phase: StepPhase, extra: object = {}) =>
    chat().addMessage(slug, {
      id,
      role: 'assistant',
      content,
      timestamp: nowIso(),
      agentSlug: slug,
      channel: 'status',
      statusPhase: phase,
      ...extra,
    });

  /** Every running step of the companion shown finished. */
  function completeRunning(slug: string) {
    for (const step of chat().statusAcks.filter((a) => a.agentSlug === slug && a.phase === 'executing')) {
      chat().addStatusAck({ ...step, phase: 'complete', timestamp: clock.now() });
    }
  }

  const bumpRegions = () => useRegionStore.setState((regions) => ({ version: regions.version + 1 }));

  function replaceWhenShown(id: string, fields: Partial<StatusAck>) {
    const finish = () => {
      const step = chat().statusAcks.find((a) => a.id === id);
      if (step) chat().addStatusAck({ ...step, ...fields, timestamp: clock.now() });
    };
    const step = chat().statusAcks.find((a) => a.id === id)!;
    const age = clock.now() - step.timestamp;
    if (age < MIN_STEP_SHOWN_MS) later(MIN_STEP_SHOWN_MS - age, finish);
    else finish();
  }

  function automationEnded(payload: Payload, outcome: 'done' | 'fail') {
    const slug = filled(payload.companion_slug) ?? slugOfName(payload.companion_name) ?? 'olvy';
    const taskId = filled(payload.task_id);
    const runKey = taskId ?? String(clock.now());
    const title = filled(payload.title);
    notify({
      id: `auto-${outcome}-${runKey}`,
      type: outcome === 'done' ? 'automation_done' : 'automation_fail',
      agentName: filled(payload.companion_name) ?? 'Automation',
      summary:
        outcome === 'done'
          ? (title ?? 'Scheduled task completed')
          : (filled(payload.error) ?? title ?? 'Scheduled task failed'),
    });
    chat().removeStatusAck(`automation-${runKey}`);
    chat().setAgentIdle(slug);
    if (taskId) useRunningRoutinesStore.getState().end(taskId);
    context.invalidate(recurringTasksKey);
    void state.refreshHistory(slug, timeOf(payload.run_started_at));
  }

  const handlers: Partial<StreamHandlers> = {
    task_dispatched: (payload) => {
      const taskId = filled(payload.task_id);
      const fromId = filled(payload.from_companion_id);
      const toId = filled(payload.to_companion_id);
      const swarm = useSwarmStore.getState();
      if (toId && taskId) {
        if (fromId && fromId !== swarm.orchestrators[0]?.id) swarm.fireCone(fromId, toId, taskId);
        else swarm.fireOrchestratorCone(toId, taskId);
      }
      pulse(toId);

      const summary = filled(payload.brief_summary);
      const brief = summary ? briefOf(summary) : '';
      const from = filled(payload.from_companion);
      const to = filled(payload.to_companion);
      const senderSlug = from?.toLowerCase() ?? 'olvy';
      const targetSlug = to?.toLowerCase();
      chat().setAgentActive(senderSlug);
      if (targetSlug) chat().setAgentActive(targetSlug);
      const senderId = companionIds.get(senderSlug);
      if (senderId && toId) chat().addDispatchPair(senderId, toId);

      if (targetSlug) {
        chat().addMessage(targetSlug, {
          id: `received-${taskId ?? clock.now()}`,
          role: 'assistant',
          content: brief || 'Working on it',
          timestamp: nowIso(),
          agentSlug: targetSlug,
          channel: 'status',
          statusPhase: 'received',
          configSource: from ?? 'Olvy',
        });
      }
      const targetName = to ?? 'companion';
      if (payload.origin !== 'voice') {
        chat().addStatusAck({
          id: `dispatch-${taskId ?? targetName}`,
          agentSlug: senderSlug,
          text: `delegating to ${targetName}`,
          phase: 'executing',
          timestamp: clock.now(),
          ...(targetSlug ? { color: accentOfAgent(targetSlug) } : {}),
        });
      }
      notify({
        id: `dispatch-${taskId ?? clock.now()}`,
        type: 'dispatch',
        agentName: from ?? 'Olvy',
        summary: `Delegating to ${targetName}: ${brief || 'new task'}`,
        ...(targetSlug ? { companionSlug: targetSlug } : {}),
      });
    },

    task_started: (payload) => {
      const companionId = filled(payload.companion_id);
      if (!companionId) return;
      pulse(companionId);
      context.invalidate(['rail-olvy-tasks']);
    },

    task_progress: (payload) => {
      const name = filled(payload.companion_name);
      const tool = filled(payload.tool_name);
      if (!name || !tool) return;
      const slug = name.toLowerCase();
      completeRunning(slug);
      const botName = filled(payload.bot_name);
      chat().addStatusAck({
        id: `tool-${filled(payload.companion_id) ?? slug}-${toolKey(tool)}`,
        agentSlug: slug,
        ...(botName ? { botName } : {}),
        text: tool.replace(/_/g, ' ').toLowerCase(),
        phase: 'executing',
        timestamp: clock.now(),
      });
    },

    task_status_ack: (payload) => {
      const name = filled(payload.companion_name);
      if (!name) return;
      const slug = name.toLowerCase();
      const id = filled(payload.ack_id) ?? `ack-${name}`;
      const text = withoutEllipsis(filled(payload.status_text) ?? 'working...');
      const botName = filled(payload.bot_name);
      if (DELEGATION_TEXT.test(text) && !botName) return;
      const facts = toolFacts(payload);
      const bot = botName ? { botName } : {};
      if (payload.phase === 'complete') {
        const phase: StepPhase = payload.ok === false ? 'failed' : 'complete';
        if (chat().statusAcks.some((a) => a.id === id)) {
          replaceWhenShown(id, { ...facts, phase });
        } else {
          chat().addStatusAck({ id, agentSlug: slug, ...bot, text, phase, timestamp: clock.now(), ...facts });
        }
        return;
      }
      const phase = typeof payload.phase === 'string' && PHASES.has(payload.phase) ? payload.phase : 'executing';
      chat().setAgentActive(slug);
      const now = clock.now();
      chat().addStatusAck({
        id,
        agentSlug: slug,
        ...bot,
        text,
        phase: phase as StepPhase,
        timestamp: now,
        startedAt: now,
        ...facts,
      });
    },

    tool_executed: (payload) => {
      const name = filled(payload.companion_name);
      const tool = filled(payload.tool);
      if (payload.channel !== 'voice' || !name || !tool) return;
      const slug = name.toLowerCase();
      const text = withoutEllipsis(filled(payload.status_text) ?? tool.replace(/_/g, ' '));
      if (DELEGATION_TEXT.test(text) && !filled(payload.bot_name)) return;
      const failed = payload.ok === false || payload.status === 'error';
      let suffix = '';
      for (let i = 0; i < 5; i++) suffix += Math.floor(random() * 36).toString(36);
      chat().addStatusAck({
        id: `voice-tool-${slug}-${clock.now()}-${suffix}`,
        agentSlug: slug,
        text,
        phase: failed ? 'failed' : 'complete',
        timestamp: clock.now(),
        ...toolFacts(payload),
        ...(failed ? { ok: false } : {}),
      });
    },

    task_completed: (payload) => {
      const companionId = filled(payload.companion_id);
      const name = filled(payload.companion_name);
      const slug = name?.toLowerCase();
      const taskId = filled(payload.task_id);
      const requesterId = filled(payload.from_helper_id);
      pulse(companionId);
      const swarm = useSwarmStore.getState();
      if (
        taskId &&
        companionId &&
        requesterId &&
        requesterId !== companionId &&
        swarm.orchestrators.some((entry) => entry.id === requesterId)
      ) {
        swarm.fireCone(companionId, requesterId, `ret-${taskId}`);
      }

      if (slug) {
        completeRunning(slug);
        chat().setAgentIdle(slug);
      }
      if (companionId) chat().removeDispatchPairsFor(companionId);
      if (slug) chat().setAgentIdle('olvy');
      for (const key of [
        ['swarm', 'inflight'],
        ['swarm', 'completed'],
        ['rail-tile-summary'],
        ['rail-olvy-tasks'],
        ['rail-credits-today'],
        ['rail-olvy-artifacts'],
      ]) {
        context.invalidate(key);
      }

      const requester = (requesterId && [...companionIds].find(([, id]) => id === requesterId)?.[0]) || 'olvy';
      const since = clock.now();
      later(COMPLETION_REFRESH_MS, () => void state.refreshHistory(requester, since));

      if (name && slug) {
        chat().addStatusAck({
          id: `done-${taskId ?? name}`,
          agentSlug: requester,
          text: `${name} finished`,
          phase: 'complete',
          timestamp: clock.now(),
          color: accentOfAgent(slug),
        });
        const result = filled(payload.result_summary);
        notify({
          id: `complete-${taskId ?? clock.now()}`,
          type: 'completion',
          agentName: name,
          summary: `${name} finished${result ? `: ${result.slice(0, 60)}` : ''}`,
          companionSlug: slug,
        });
      }

      const artifacts = artifactsOf(payload.artifacts);
      if (!artifacts) return;
      if (slug) {
        const reply = (chat().messages[slug] ?? []).findLast((m) => m.role === 'assistant' && m.channel !== 'status');
        if (reply) chat().patchMessage(slug, reply.id, { artifacts });
      }
      const knowledge = artifacts.filter((a) => a.type === 'knowledge_entry');
      if (knowledge.length > 0) bumpRegions();
      const first = knowledge.find((a) => a.action_target?.includes('/knowledge/'));
      if (!first) return;
      const target = first.action_target!;
      const entryId = target.slice(target.indexOf('/knowledge/') + '/knowledge/'.length);
      requestArtifactWindowOpen({ artifactId: entryId, ...(name ? { companionName: name } : {}) }, (event, detail) =>
        context.raise(event, detail),
      );
      const more = knowledge.length - 1;
      notify({
        id: `artifact-${entryId}`,
        type: 'artifact',
        agentName: name ?? 'Olvy',
        summary: `${first.title ?? 'A new artifact'} is ready${more > 0 ? ` (+${more} more)` : ''} — saved to your Library.`,
        ...(slug ? { companionSlug: slug } : {}),
      });
    },

    task_failed: (payload) => {
      const name = filled(payload.companion_name);
      const slug = name?.toLowerCase() ?? 'olvy';
      const taskId = filled(payload.task_id);
      const companionId = filled(payload.companion_id);
      chat().setAgentIdle(slug);
      chat().setAgentIdle('olvy');
      if (companionId) chat().removeDispatchPairsFor(companionId);
      chat().clearStatusAcks(slug);
      context.invalidate(['rail-olvy-tasks']);

      chat().patchMessage('olvy', `dispatch-${taskId ?? name}`, {
        content: `${name ?? 'Task'} — failed`,
        statusPhase: 'failed',
      });
      const artifacts = artifactsOf(payload.artifacts);
      const error = filled(payload.error);
      statusLine(
        slug,
        `dispatch-failed-${taskId ?? clock.now()}`,
        `${name ?? 'Task'} failed: ${error ?? 'unknown error'}`,
        'failed',
        artifacts ? { artifacts } : {},
      );
      notify({
        id: `fail-${taskId ?? clock.now()}`,
        type: 'failure',
        agentName: name ?? 'Task',
        summary: error ?? 'Unknown error',
        companionSlug: slug,
      });
    },

    bot_spawned: (payload) => {
      const parentId = filled(payload.parent_companion_id);
      const botId = filled(payload.bot_id);
      const botName = filled(payload.bot_name);
      const isWorker = payload.worker === true;
      if (parentId && botId) {
        const swarm = useSwarmStore.getState();
        if (isWorker) swarm.spawnWorkerOrb(parentId, botId, botId);
        else swarm.spawnOrb(parentId, botId, botName);
        chat().addDispatchPair(parentId, botId);
      }
      if (isWorker) return;
      const parent = slugOfName(payload.parent_companion_name);
      if (!parent || !botName) return;
      statusLine(parent, `bot-spawned-${botId ?? botName}-${clock.now()}`, `${botName} delegated`, 'complete');
    },

    bot_dissolved: (payload) => {
      const parentId = filled(payload.parent_companion_id);
      const botId = filled(payload.bot_id);
      if (!botId) return;
      const isWorker = payload.worker === true;
      if (parentId) {
        const swarm = useSwarmStore.getState();
        const orbId = `${parentId}-${botId}`;
        if (isWorker) swarm.dissolveWorkerOrb(orbId);
        else {
          swarm.dissolveOrb(orbId);
          pulse(parentId);
        }
      }
      chat().removeDispatchPairsFor(botId);
      context.invalidate(['swarm', 'inflight']);
      context.invalidate(['swarm', 'completed']);
      if (isWorker) return;
      const botName = filled(payload.bot_name);
      const parentName = filled(payload.parent_companion_name);
      if (!botName || !parentName) return;
      const ok = payload.success !== false;
      statusLine(
        parentName.toLowerCase(),
        `bot-done-${botId}`,
        `${botName} ${ok ? 'finished' : 'failed'}`,
        ok ? 'complete' : 'failed',
        { botAck: true },
      );
      notify({
        id: `bot-done-${botId}`,
        type: ok ? 'bot_complete' : 'failure',
        agentName: parentName,
        summary: `${botName} — ${ok ? 'complete' : 'failed'}`,
      });
    },

    helper_state_change: (payload) => {
      const slug = slugOfName(payload.helper_name);
      if (!slug) return;
      const helperState = filled(payload.state);
      if (helperState && BUSY_STATES.has(helperState)) {
        chat().setAgentActive(slug);
        if (THINKING_STATES.has(helperState)) chat().setThinkingAgent(slug);
      } else if (helperState === 'idle') {
        if (chat().thinkingAgent === slug) chat().setThinkingAgent(null);
        chat().setAgentIdle(slug);
      }
      context.invalidate(['swarm', 'agents']);
      context.invalidate(['helpers']);
    },

    ke_artifact: (payload) => {
      const entryId = filled(payload.entry_id);
      if (!entryId) return;
      const slug = slugOfName(payload.helper_name) ?? 'olvy';
      const title = filled(payload.title);
      chat().setPendingArtifact(slug, {
        type: 'knowledge_entry',
        action_label: filled(payload.action_label) ?? `View: ${title ?? ''}`,
        action_type: 'navigate',
        action_target: filled(payload.action_target) ?? `/knowledge/${entryId}`,
        ...(title ? { title } : {}),
      });
      bumpRegions();
      context.invalidate(['rail-olvy-artifacts']);
    },

    knowledge_changed: (payload) => {
      if (context.isDesktop) context.hooks.knowledgeMirrorEvent('knowledge_changed', payload);
      context.hooks.invalidateKnowledgeGraph();
      const title = filled(payload.title);
      const helper = filled(payload.helper_name);
      const action = filled(payload.action) ?? 'updated';
      if (title || helper) {
        const verb = action === 'created' ? 'Created' : action === 'deleted' ? 'Deleted' : 'Updated';
        notify({
          id: `knowledge-${clock.now()}`,
          type: 'knowledge',
          agentName: helper ?? 'System',
          summary: title ? `${verb} "${title}"` : 'Documents updated',
        });
      }
      const entryId = filled(payload.entry_id);
      if (entryId && (action === 'updated' || action === 'created'))
        context.raise(KE_EXTERNAL_UPDATE_EVENT, { id: entryId });
    },

    recurring_task_started: (payload) => {
      const slug = filled(payload.companion_slug) ?? slugOfName(payload.companion_name) ?? 'olvy';
      const taskId = filled(payload.task_id);
      const runKey = taskId ?? String(clock.now());
      const title = filled(payload.title);
      if (taskId) useRunningRoutinesStore.getState().start(taskId, clock.now());
      context.invalidate(recurringTasksKey);
      notify({
        id: `auto-start-${runKey}`,
        type: 'automation',
        agentName: filled(payload.companion_name) ?? 'Automation',
        summary: title ?? 'Automation',
      });
      chat().addStatusAck({
        id: `automation-${runKey}`,
        agentSlug: slug,
        text: `Executing automation: ${title ?? 'Automation'}`,
        phase: 'executing',
        timestamp: clock.now(),
      });
      chat().addMessage(slug, {
        id: `automation-msg-${filled(payload.run_id) ?? runKey}-${clock.now()}`,
        role: 'user',
        content: filled(payload.prompt) ?? title ?? '',
        timestamp: nowIso(),
        agentSlug: slug,
        channel: 'web',
        configSource: 'automation',
        configSourceLabel: `Automation: ${title ?? 'Automation'}`,
      });
      chat().setAgentActive(slug);
    },

    recurring_task_completed: (payload) => automationEnded(payload, 'done'),
    recurring_task_failed: (payload) => automationEnded(payload, 'fail'),
  };

  return {
    handlers,
    stop: () => {
      for (const handle of timers) clock.clearTimeout(handle);
      timers.clear();
    },
  };
}
