// @vitest-environment node
import { afterEach, beforeEach, describe, expect, it, onTestFinished, vi } from 'vitest';
import { ARTIFACT_WINDOW_OPEN_EVENT } from '../../../lib/page/artifact-window';
import { replayCrossWindow, setWindowLink } from '../../../lib/page/cross-window';
import { useChatStore, type ChatMessage, type StatusAck } from '../../../stores/chat-store';
import { useNotificationStore } from '../../../stores/notification-store';
import { accentOfAgent } from '../../../stores/orb-themes';
import { useRegionStore } from '../../../stores/region-store';
import { useSwarmStore } from '../../../stores/swarm-store';
import { useRunningRoutinesStore } from '../../../stores/work-stores';
import { FakeEventSource, ManualClock, memoryStorage } from '../../../test/fakes';
import { createAccountNotes } from './account-notes';
import { emptyStreamHooks, type Payload, type StreamContext } from './stream-context';
import { createTenantConnection } from './tenant-connection';
import { briefOf, COMPLETION_REFRESH_MS, createWorkHandlers, MIN_STEP_SHOWN_MS, toolFacts } from './work-events';

const chat = () => useChatStore.getState();
const notes = () => useNotificationStore.getState().notifications;
const START = Date.parse('2030-05-01T10:00:00Z');

// The stream as the page has it, with the work handlers in place and nothing else of the engine.
function rig({ desktop = false } = {}) {
  const clock = new ManualClock();
  clock.time = START;
  const invalidated: string[] = [];
  const raised: Array<[string, unknown]> = [];
  const hooks = { ...emptyStreamHooks(), invalidateKnowledgeGraph: vi.fn(), knowledgeMirrorEvent: vi.fn() };
  const context: StreamContext = {
    chat,
    modes: { billingMode: null, inferenceMode: null },
    notes: createAccountNotes(),
    companionCache: new Map([
      ['olvy', 'h-olvy'],
      ['juno', 'h-juno'],
      ['pax', 'h-pax'],
    ]),
    invalidate: (key) => void invalidated.push(JSON.stringify(key)),
    raise: (name, detail) => void raised.push([name, detail]),
    storage: memoryStorage(),
    updateUser: () => {},
    isDesktop: desktop,
    hooks,
  };
  const refreshHistory = vi.fn();
  const work = createWorkHandlers({ chat, clock, context, refreshHistory, random: () => 0.5 });
  const connection = createTenantConnection({
    clock,
    openSource: (url) => new FakeEventSource(url),
    address: () => 'https://cloud.test/api/stream',
    jwtIsStale: () => false,
    tryRefreshToken: async () => 'ok',
    endSession: () => {},
    listCompanions: async () => [],
    context,
    handlers: work.handlers,
    activityLine: () => {},
  });
  connection.connect();
  const emit = (type: string, payload: Payload) => FakeEventSource.last!.emit(type, payload);
  return { clock, context, invalidated, raised, hooks, refreshHistory, work, emit };
}

const step = (id: string) => chat().statusAcks.find((a) => a.id === id);
const reply = (id: string, slug: string, fields: Partial<ChatMessage> = {}): ChatMessage => ({
  id,
  role: 'assistant',
  content: `reply ${id}`,
  timestamp: '2030-05-01T09:00:00.000Z',
  agentSlug: slug,
  ...fields,
});

const dispatch = {
  task_id: 't1',
  from_companion: 'Olvy',
  from_companion_id: 'h-olvy',
  to_companion: 'Juno',
  to_companion_id: 'h-juno',
  brief_summary: 'Find three cafés. Then book one.',
};

const knowledge = (id: string, title: string) => ({
  type: 'knowledge_entry',
  title,
  action_type: 'navigate',
  action_target: `/knowledge/${id}`,
});

beforeEach(() => {
  FakeEventSource.reset();
  useSwarmStore.getState().setOrchestratorsFromHelpers([
    { id: 'h-olvy', name: 'Olvy', is_orchestrator: true },
    { id: 'h-juno', name: 'Juno', color: '#22aa66' },
    { id: 'h-pax', name: 'Pax' },
  ]);
});
afterEach(() => {
  setWindowLink(null);
  vi.restoreAllMocks();
});

describe('payload helpers', () => {
  it.each([
    [
      'every fact',
      { tool_name: 'web_search', detail: 'cafés', ok: true, duration_ms: 420, result_preview: '3 found' },
      { toolName: 'web_search', detail: 'cafés', ok: true, durationMs: 420, resultPreview: '3 found' },
    ],
    ['the tool key when there is no tool name', { tool: 'send_mail', tool_name: '' }, { toolName: 'send_mail' }],
    [
      'empty, non-finite and mistyped facts left out',
      { detail: '', ok: 'yes', duration_ms: Number.NaN, result_preview: 3 },
      {},
    ],
  ])('tool facts: %s', (_label, payload, facts) => {
    expect(toolFacts(payload)).toEqual(facts);
  });

  it.each([
    ['the first sentence', 'Find three cafés. Then book one.', 'Find three cafés.'],
    ['a question mark ends it too', 'Which one?Or both? Later.', 'Which one?Or both?'],
    ['a dot inside a word does not end it', 'Read v1.2 notes', 'Read v1.2 notes'],
    ['trimmed', '  Call Ada!  ', 'Call Ada!'],
  ])('brief: %s', (_label, summary, brief) => {
    expect(briefOf(summary)).toBe(brief);
  });

  it.each([
    ['words of five letters', Array.from({ length: 50 }, (_, i) => `w${String(i).padStart(4, '0')}`).join(' ')],
    ['a word ending exactly at the cut', `${'a'.repeat(159)} ${'b'.repeat(140)}`],
    ['a long word across the cut', `${'a'.repeat(150)} ${'b'.repeat(149)}`],
  ])('a 300-character sentence (%s) is cut on a word', (_label, sentence) => {
    const words = sentence.split(' ');
    const brief = briefOf(sentence);
    expect(brief.length).toBeLessThanOrEqual(161);
    expect(brief.endsWith('…')).toBe(true);
    const kept = brief.slice(0, -1).split(' ');
    expect(kept.length).toBeGreaterThan(0);
    expect(kept).toEqual(words.slice(0, kept.length));
    expect(brief.at(-2)).not.toBe(' ');
  });
});

describe('delegation', () => {
  it('shows the received line at the target, the step at the sender, a notification and the cone', () => {
    const { emit } = rig();
    emit('task_dispatched', dispatch);
    expect(chat().messages.juno).toEqual([
      expect.objectContaining({
        id: 'received-t1',
        role: 'assistant',
        content: 'Find three cafés.',
        channel: 'status',
        statusPhase: 'received',
        configSource: 'Olvy',
      }),
    ]);
    expect(step('dispatch-t1')).toEqual({
      id: 'dispatch-t1',
      agentSlug: 'olvy',
      text: 'delegating to Juno',
      phase: 'executing',
      timestamp: START,
      color: accentOfAgent('juno'),
    });
    expect(notes()).toEqual([
      {
        id: 'dispatch-t1',
        type: 'dispatch',
        agentName: 'Olvy',
        summary: 'Delegating to Juno: Find three cafés.',
        timestamp: new Date(START).toISOString(),
        companionSlug: 'juno',
      },
    ]);
    const swarm = useSwarmStore.getState();
    expect(swarm.orchestratorCones).toEqual([expect.objectContaining({ targetId: 'h-juno', correlationId: 't1' })]);
    expect(swarm.orchestratorCones[0]?.sourceId).toBeUndefined();
    expect(swarm.dispatchPulses['h-juno']).toBe(1);
    expect([...chat().activeAgents].sort()).toEqual(['juno', 'olvy']);
    expect([...chat().activeDispatchPairs]).toEqual(['h-olvy:h-juno']);
  });

  it.each([
    ['by voice: no step', { ...dispatch, origin: 'voice' }, undefined, 'Delegating to Juno: Find three cafés.'],
    [
      'without a target name or brief: the defaults',
      { task_id: 't1', to_companion_id: 'h-juno' },
      'delegating to companion',
      'Delegating to companion: new task',
    ],
  ])('%s', (_label, payload, stepText, summary) => {
    const { emit } = rig();
    emit('task_dispatched', payload);
    expect(step('dispatch-t1')?.text).toBe(stepText);
    expect(notes()[0]?.summary).toBe(summary);
  });

  it('a companion delegating to another fires the cone from itself, and no pair without its id', () => {
    const { emit, context } = rig();
    context.companionCache.delete('pax');
    emit('task_dispatched', { ...dispatch, from_companion: 'Pax', from_companion_id: 'h-pax' });
    expect(useSwarmStore.getState().orchestratorCones).toEqual([
      expect.objectContaining({ sourceId: 'h-pax', targetId: 'h-juno', correlationId: 't1' }),
    ]);
    expect(chat().activeDispatchPairs.size).toBe(0);
    expect(chat().messages.juno?.[0]?.configSource).toBe('Pax');
  });

  it('in a detached chat window, shows the lines there and sends the notification and the visuals to main', () => {
    const sent: Array<[string, unknown]> = [];
    setWindowLink({
      label: () => 'detached-chat-juno',
      emitToMain: (event, payload) => void sent.push([event, payload]),
    });
    const { emit } = rig();
    emit('task_dispatched', dispatch);
    expect(chat().messages.juno?.map((m) => m.id)).toEqual(['received-t1']);
    expect(notes()).toEqual([]);
    expect(useSwarmStore.getState().orchestratorCones).toEqual([]);

    setWindowLink({ label: () => 'main', emitToMain: () => {} });
    for (const [event, payload] of sent) expect(replayCrossWindow(event, payload)).toBe(true);
    expect(notes()).toEqual([
      expect.objectContaining({
        id: 'dispatch-t1',
        summary: 'Delegating to Juno: Find three cafés.',
        companionSlug: 'juno',
      }),
    ]);
    expect(useSwarmStore.getState().orchestratorCones).toEqual([expect.objectContaining({ targetId: 'h-juno' })]);
    expect(useSwarmStore.getState().dispatchPulses['h-juno']).toBe(1);
  });

  it('a failing effect stops its handler, and the next event is handled', () => {
    const { emit } = rig();
    // The store outlives this file in a shared worker: put the real effect back.
    const fire = useSwarmStore.getState().fireOrchestratorCone;
    onTestFinished(() => useSwarmStore.setState({ fireOrchestratorCone: fire }));
    useSwarmStore.setState({
      fireOrchestratorCone: () => {
        throw new Error('no world');
      },
    });
    emit('task_dispatched', dispatch);
    expect(chat().messages.juno).toBeUndefined();
    expect(notes()).toEqual([]);
    emit('task_started', { companion_id: 'h-pax' });
    expect(useSwarmStore.getState().dispatchPulses['h-pax']).toBe(1);
  });

  it('a failure marks the dispatch line failed, tells the companion and notifies', () => {
    const { emit, invalidated } = rig();
    chat().addMessage('olvy', reply('dispatch-t1', 'olvy', { channel: 'status', content: 'Asked Juno' }));
    chat().addStatusAck({ id: 's1', agentSlug: 'juno', text: 'reading', phase: 'executing', timestamp: 1 });
    chat().setAgentActive('juno');
    chat().addDispatchPair('h-olvy', 'h-juno');
    emit('task_failed', { task_id: 't1', companion_name: 'Juno', companion_id: 'h-juno', error: 'timeout' });
    expect(chat().messages.olvy?.[0]).toMatchObject({ content: 'Juno — failed', statusPhase: 'failed' });
    expect(chat().messages.juno).toEqual([
      expect.objectContaining({
        id: 'dispatch-failed-t1',
        content: 'Juno failed: timeout',
        channel: 'status',
        statusPhase: 'failed',
      }),
    ]);
    expect(notes()).toEqual([expect.objectContaining({ id: 'fail-t1', type: 'failure', summary: 'timeout' })]);
    expect(chat().statusAcks).toEqual([]);
    expect(chat().activeAgents.size).toBe(0);
    expect(chat().activeDispatchPairs.size).toBe(0);
    expect(invalidated).toContain('["rail-olvy-tasks"]');
  });
});

describe('steps', () => {
  const started = { companion_name: 'Olvy', ack_id: 'a1', status_text: 'Searching the web...', phase: 'executing' };

  it.each([
    ['shown complete', { ok: true, tool_name: 'web_search' }, 'complete'],
    ['shown failed when not ok', { ok: false }, 'failed'],
  ])('a completion 200 ms after the start waits until 650 ms, then is %s', (_label, extra, phase) => {
    const { emit, clock } = rig();
    emit('task_status_ack', started);
    expect(step('a1')).toMatchObject({ text: 'Searching the web', phase: 'executing', startedAt: START });
    expect(chat().activeAgents.has('olvy')).toBe(true);
    clock.advance(200);
    emit('task_status_ack', { ...started, phase: 'complete', ...extra });
    clock.advance(MIN_STEP_SHOWN_MS - 200 - 1);
    expect(step('a1')?.phase).toBe('executing');
    clock.advance(1);
    expect(step('a1')).toMatchObject({ phase, text: 'Searching the web', ...toolFacts(extra) });
  });

  it('a late completion of a step gone by then adds nothing', () => {
    const { emit, clock } = rig();
    emit('task_status_ack', started);
    emit('task_status_ack', { ...started, phase: 'complete' });
    chat().clearStatusAcks('olvy');
    clock.advance(MIN_STEP_SHOWN_MS);
    expect(chat().statusAcks).toEqual([]);
  });

  it('a completion without its start adds a finished step at once', () => {
    const { emit } = rig();
    emit('task_status_ack', { companion_name: 'Juno', phase: 'complete', status_text: 'Saved', ok: false });
    expect(step('ack-Juno')).toMatchObject({ agentSlug: 'juno', text: 'Saved', phase: 'failed', ok: false });
  });

  it.each([
    ['delegating, no bot', { status_text: 'Delegating to Pax...' }, undefined],
    ['dispatching, no bot', { status_text: 'Dispatch queued' }, undefined],
    ['delegating by a bot', { status_text: 'Delegating to Pax...', bot_name: 'Scout' }, 'Delegating to Pax'],
    ['no text', {}, 'working'],
  ])('a status text %s', (_label, extra, text) => {
    const { emit } = rig();
    emit('task_status_ack', { companion_name: 'Olvy', ...extra });
    expect(step('ack-Olvy')?.text).toBe(text);
  });

  it('tool progress completes the running steps and adds the tool step', () => {
    const { emit } = rig();
    emit('task_status_ack', { companion_name: 'Juno', ack_id: 'a1', status_text: 'Reading' });
    emit('task_status_ack', { companion_name: 'Olvy', ack_id: 'a2', status_text: 'Thinking' });
    emit('task_progress', { companion_id: 'j', companion_name: 'Juno', tool_name: 'web_search', bot_name: 'Scout' });
    expect(step('a1')?.phase).toBe('complete');
    expect(step('a2')?.phase).toBe('executing');
    expect(step('tool-j-web-search')).toEqual({
      id: 'tool-j-web-search',
      agentSlug: 'juno',
      botName: 'Scout',
      text: 'web search',
      phase: 'executing',
      timestamp: START,
    });
  });

  it.each([
    ['a typed turn adds nothing', { companion_name: 'Olvy', tool: 'web_search' }, undefined],
    [
      'a voice tool with an error fails',
      { channel: 'voice', companion_name: 'Olvy', tool: 'web_search', status: 'error' },
      { text: 'web search', phase: 'failed', ok: false, toolName: 'web_search' },
    ],
    [
      'a voice tool that worked is complete',
      { channel: 'voice', companion_name: 'Olvy', tool: 'send_mail', status_text: 'Mail sent...', ok: true },
      { text: 'Mail sent', phase: 'complete', ok: true },
    ],
    [
      'a voice delegation without a bot adds nothing',
      { channel: 'voice', companion_name: 'Olvy', tool: 'delegate_task' },
      undefined,
    ],
  ])('tool_executed: %s', (_label, payload, expected) => {
    const { emit } = rig();
    emit('tool_executed', payload);
    if (expected === undefined) {
      expect(chat().statusAcks).toEqual([]);
      return;
    }
    expect(chat().statusAcks).toEqual([expect.objectContaining({ agentSlug: 'olvy', ...expected })]);
    expect(chat().statusAcks[0]?.id).toMatch(new RegExp(`^voice-tool-olvy-${START}-[0-9a-z]{5}$`));
  });
});

describe('completion', () => {
  const done = {
    task_id: 't1',
    companion_id: 'h-juno',
    companion_name: 'Juno',
    from_helper_id: 'h-olvy',
    result_summary: `${'x'.repeat(60)}and the rest`,
    artifacts: [knowledge('e1', 'Café list'), knowledge('e2', 'Menu'), knowledge('e3', 'Booking')],
  };

  it('files the artifacts on the reply, opens the first, notifies and marks the companion done', () => {
    const { emit, raised, invalidated } = rig();
    chat().addMessage('juno', reply('r1', 'juno', { artifacts: [{ title: 'old', action_target: '/x' }] }));
    chat().addMessage('juno', reply('s1', 'juno', { channel: 'status' }));
    chat().addStatusAck({ id: 'a1', agentSlug: 'juno', text: 'reading', phase: 'executing', timestamp: 1 });
    chat().setAgentActive('juno');
    chat().addDispatchPair('h-olvy', 'h-juno');
    const regions = useRegionStore.getState().version;
    emit('task_completed', done);

    expect(chat().messages.juno?.[0]?.artifacts).toEqual(done.artifacts);
    expect(chat().messages.juno?.[1]?.artifacts).toBeUndefined();
    expect(raised.filter(([name]) => name === ARTIFACT_WINDOW_OPEN_EVENT)).toEqual([
      [ARTIFACT_WINDOW_OPEN_EVENT, { artifactId: 'e1', companionName: 'Juno' }],
    ]);
    expect(notes().map((n) => [n.id, n.summary])).toEqual([
      ['artifact-e1', 'Café list is ready (+2 more) — saved to your Library.'],
      ['complete-t1', `Juno finished: ${'x'.repeat(60)}`],
    ]);
    expect(step('a1')?.phase).toBe('complete');
    expect(step('done-t1')).toEqual({
      id: 'done-t1',
      agentSlug: 'olvy',
      text: 'Juno finished',
      phase: 'complete',
      timestamp: START,
      color: accentOfAgent('juno'),
    });
    expect(chat().activeAgents.size).toBe(0);
    expect(chat().activeDispatchPairs.size).toBe(0);
    expect(useRegionStore.getState().version).toBe(regions + 1);
    expect(useSwarmStore.getState().orchestratorCones).toEqual([
      expect.objectContaining({ id: expect.stringContaining('ret-t1'), sourceId: 'h-juno', targetId: 'h-olvy' }),
    ]);
    expect(invalidated).toEqual(
      expect.arrayContaining([
        '["swarm","inflight"]',
        '["swarm","completed"]',
        '["rail-tile-summary"]',
        '["rail-olvy-tasks"]',
        '["rail-credits-today"]',
        '["rail-olvy-artifacts"]',
      ]),
    );
  });

  it.each([
    ['the requester found by id', 'h-pax', 'pax'],
    ['an unknown requester is the main assistant', 'h-nobody', 'olvy'],
  ])("refreshes %s's history 20 s later, from the completion", (_label, from, slug) => {
    const { emit, clock, refreshHistory } = rig();
    emit('task_completed', { task_id: 't2', companion_id: 'h-juno', companion_name: 'Juno', from_helper_id: from });
    clock.advance(COMPLETION_REFRESH_MS - 1);
    expect(refreshHistory).not.toHaveBeenCalled();
    clock.advance(1);
    expect(refreshHistory).toHaveBeenCalledExactlyOnceWith(slug, START);
  });

  it('stopping drops the waiting refresh and completions', () => {
    const { emit, clock, refreshHistory, work } = rig();
    emit('task_status_ack', { companion_name: 'Olvy', ack_id: 'a1' });
    emit('task_status_ack', { companion_name: 'Olvy', ack_id: 'a1', phase: 'complete' });
    emit('task_completed', { task_id: 't2', companion_name: 'Juno' });
    work.stop();
    clock.advance(COMPLETION_REFRESH_MS);
    expect(refreshHistory).not.toHaveBeenCalled();
    expect(step('a1')?.phase).toBe('executing');
  });
});

describe('bots and helpers', () => {
  it('a worker gets an orb and a pair but no line', () => {
    const { emit } = rig();
    emit('bot_spawned', {
      parent_companion_id: 'h-olvy',
      parent_companion_name: 'Olvy',
      bot_id: 'b1',
      bot_name: 'Scout',
      worker: true,
    });
    expect(useSwarmStore.getState().spawnedOrbs).toEqual([
      expect.objectContaining({ id: 'h-olvy-b1', isWorker: true }),
    ]);
    expect([...chat().activeDispatchPairs]).toEqual(['h-olvy:b1']);
    expect(chat().messages).toEqual({});
  });

  it('a bot gets an orb, a pair and a line; its end dissolves it and reports', () => {
    const { emit, clock } = rig();
    emit('bot_spawned', {
      parent_companion_id: 'h-olvy',
      parent_companion_name: 'Olvy',
      bot_id: 'b1',
      bot_name: 'Scout',
    });
    expect(useSwarmStore.getState().spawnedOrbs).toEqual([
      expect.objectContaining({ id: 'h-olvy-b1', isWorker: false, agentId: 'Scout' }),
    ]);
    expect(chat().messages.olvy).toEqual([
      expect.objectContaining({ id: `bot-spawned-b1-${START}`, content: 'Scout delegated', statusPhase: 'complete' }),
    ]);
    clock.advance(10);
    emit('bot_dissolved', {
      parent_companion_id: 'h-olvy',
      parent_companion_name: 'Olvy',
      bot_id: 'b1',
      bot_name: 'Scout',
      success: false,
    });
    expect(useSwarmStore.getState().spawnedOrbs[0]?.state).toBe('dissolving');
    expect(chat().activeDispatchPairs.size).toBe(0);
    expect(chat().messages.olvy?.[1]).toMatchObject({
      id: 'bot-done-b1',
      content: 'Scout failed',
      statusPhase: 'failed',
      botAck: true,
    });
    expect(notes()[0]).toMatchObject({
      id: 'bot-done-b1',
      type: 'failure',
      agentName: 'Olvy',
      summary: 'Scout — failed',
    });
  });

  it.each([
    ['thinking', true, 'juno'],
    ['delegating', true, null],
    ['idle', false, null],
  ])('a helper turning %s', (helperState, active, thinking) => {
    const { emit, invalidated } = rig();
    chat().setThinkingAgent('juno');
    chat().setAgentActive('juno');
    if (helperState === 'delegating') chat().setThinkingAgent(null);
    emit('helper_state_change', { helper_name: 'Juno', state: helperState });
    expect(chat().activeAgents.has('juno')).toBe(active);
    expect(chat().thinkingAgent).toBe(thinking);
    expect(invalidated).toEqual(['["swarm","agents"]', '["helpers"]']);
  });

  it('a knowledge artifact waits for the reply', () => {
    const { emit } = rig();
    emit('ke_artifact', { helper_name: 'Juno', entry_id: 'e9', title: 'Tides' });
    expect(chat().pendingArtifacts.juno).toEqual([
      {
        type: 'knowledge_entry',
        action_label: 'View: Tides',
        action_type: 'navigate',
        action_target: '/knowledge/e9',
        title: 'Tides',
      },
    ]);
  });
});

describe('knowledge changes', () => {
  it.each([
    ['deleted with a title', { action: 'deleted', title: 'Q3 plan', entry_id: 'e1' }, 'Deleted "Q3 plan"', undefined],
    ['updated by id', { action: 'updated', entry_id: 'e1' }, undefined, { id: 'e1' }],
    [
      'created by a helper, no title',
      { action: 'created', helper_name: 'Juno', entry_id: 'e2' },
      'Documents updated',
      { id: 'e2' },
    ],
    ['no action is an update', { title: 'Notes' }, 'Updated "Notes"', undefined],
  ])('%s', (_label, payload, summary, update) => {
    const { emit, raised, hooks } = rig({ desktop: true });
    emit('knowledge_changed', payload);
    expect(notes()[0]?.summary).toBe(summary);
    expect(raised.filter(([name]) => name === 'ke-external-update').map(([, detail]) => detail)).toEqual(
      update ? [update] : [],
    );
    expect(hooks.invalidateKnowledgeGraph).toHaveBeenCalledOnce();
    expect(hooks.knowledgeMirrorEvent).toHaveBeenCalledWith('knowledge_changed', payload);
  });
});

describe('automation runs', () => {
  const run = { task_id: 'r1', run_id: 'u1', title: 'Morning brief', companion_name: 'Juno' };

  it.each([
    [
      'completed',
      'recurring_task_completed',
      { id: 'auto-done-r1', type: 'automation_done', summary: 'Morning brief' },
    ],
    ['failed', 'recurring_task_failed', { id: 'auto-fail-r1', type: 'automation_fail', summary: 'no mail access' }],
  ])('a run started and %s', (_label, type, ended) => {
    const { emit, clock, refreshHistory } = rig();
    emit('recurring_task_started', run);
    expect(step('automation-r1')).toMatchObject({
      agentSlug: 'juno',
      text: 'Executing automation: Morning brief',
      phase: 'executing',
    });
    expect(chat().messages.juno).toEqual([
      expect.objectContaining({
        id: `automation-msg-u1-${START}`,
        role: 'user',
        content: 'Morning brief',
        configSource: 'automation',
        configSourceLabel: 'Automation: Morning brief',
      }),
    ]);
    expect(useRunningRoutinesStore.getState().running).toEqual({ r1: START });
    expect(chat().activeAgents.has('juno')).toBe(true);
    expect(notes()[0]).toMatchObject({ id: 'auto-start-r1', type: 'automation', summary: 'Morning brief' });

    clock.advance(5_000);
    emit(type, { ...run, error: 'no mail access', run_started_at: '2030-05-01T10:00:00Z' });
    expect(step('automation-r1')).toBeUndefined();
    expect(useRunningRoutinesStore.getState().running).toEqual({});
    expect(chat().activeAgents.has('juno')).toBe(false);
    expect(notes()[0]).toMatchObject(ended);
    expect(refreshHistory).toHaveBeenCalledExactlyOnceWith('juno', START);
  });
});

describe('payloads without what a handler needs', () => {
  it.each([
    ['task_started', { task_id: 't1' }],
    ['task_progress', { companion_name: 'Juno' }],
    ['task_progress', { tool_name: 'web_search', companion_id: 'j' }],
    ['task_status_ack', { status_text: 'Reading', phase: 'complete' }],
    ['tool_executed', { channel: 'voice', tool: 'web_search' }],
    ['tool_executed', { channel: 'voice', companion_name: 'Olvy' }],
    ['bot_spawned', { parent_companion_name: 'Olvy' }],
    ['bot_dissolved', { parent_companion_id: 'h-olvy', bot_name: 'Scout' }],
    ['helper_state_change', { state: 'thinking' }],
    ['ke_artifact', { helper_name: 'Juno', title: 'Tides' }],
  ])('%s %j changes nothing', (type, payload) => {
    const { emit, invalidated } = rig();
    chat().addMessage('juno', reply('r1', 'juno'));
    chat().addStatusAck({
      id: 'a1',
      agentSlug: 'juno',
      text: 'reading',
      phase: 'executing',
      timestamp: 1,
    } as StatusAck);
    const before = [useChatStore.getState(), useSwarmStore.getState(), useNotificationStore.getState()];
    emit(type, payload);
    expect([useChatStore.getState(), useSwarmStore.getState(), useNotificationStore.getState()]).toEqual(before);
    expect(before[0]).toBe(useChatStore.getState());
    expect(before[1]).toBe(useSwarmStore.getState());
    expect(invalidated).toEqual([]);
  });
});
