// @vitest-environment node
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { http, HttpResponse } from 'msw';
import type { RunResult } from '../../../lib/native';
import { useChatStore } from '../../../stores/chat-store';
import { at, cloud } from '../../../test/cloud';
import { chatCloud } from '../api/conversations';
import { FakeEventSource, ManualClock, memoryStorage } from '../../../test/fakes';
import { createAccountNotes } from './account-notes';
import {
  BUSY_CAPTION,
  CONVERSATION_ERROR,
  createChatEngine,
  emptyEngineHooks,
  LOCAL_BUSY_CAPTION,
  type ChatCloud,
  type LocalInferenceDeps,
} from './chat-engine';
import { createRevealPacer } from './reveal-pacer';
import type { SessionUpkeep } from './session-upkeep';
import { emptyStreamHooks, type StreamContext } from './stream-context';
import { createTenantConnection } from './tenant-connection';

const chat = () => useChatStore.getState();
const settle = async () => {
  for (let i = 0; i < 5; i++) await new Promise((resolve) => setTimeout(resolve, 0));
};

const companions = [
  { id: 'olvy', name: 'Olvy' },
  { id: 'h-juno', name: 'Juno' },
];

function rig({
  inferenceMode = 'all_api',
  desktop = false,
  search = '',
  upkeep,
  local,
}: {
  inferenceMode?: string;
  desktop?: boolean;
  search?: string;
  upkeep?: SessionUpkeep;
  local?: LocalInferenceDeps;
} = {}) {
  const clock = new ManualClock();
  clock.time = Date.parse('2030-05-01T10:00:00Z');
  let frameTime = 0;
  const frames = new Map<number, () => void>();
  let nextFrame = 1;
  const cloud = {
    listCompanions: vi.fn(async () => companions),
    listConversations: vi.fn(async () => [
      { id: 'c-olvy', status: 'active', channel: 'web', primary_helper_id: 'olvy' },
      { id: 'c-old', status: 'archived', channel: 'web', primary_helper_id: 'h-juno' },
    ]),
    createConversation: vi.fn(async (fields: Record<string, unknown>) => ({ id: 'c-new', ...fields })),
    listMessages: vi.fn(async (_id: string, _query: unknown): Promise<unknown[]> => []),
    sendMessage: vi.fn(async () => ({})),
    cancel: vi.fn(async () => ({})),
    saveToolTrail: vi.fn(async () => ({})),
    getUsage: vi.fn(async () => ({ billing_mode: 'subscription', inference_mode: inferenceMode })),
    triggerFirstMessage: vi.fn(async () => ({})),
  } satisfies ChatCloud;
  const storage = memoryStorage();
  const session = memoryStorage();
  const events = new EventTarget();
  const raised: string[] = [];
  for (const name of ['olvy-start-walkthrough', 'olvy-chat-scroll-bottom']) {
    events.addEventListener(name, () => void raised.push(name));
  }
  const context: StreamContext = {
    chat,
    modes: { billingMode: null, inferenceMode: null },
    notes: createAccountNotes(),
    companionCache: new Map(),
    invalidate: () => {},
    raise: () => {},
    storage,
    updateUser: () => {},
    isDesktop: desktop,
    hooks: emptyStreamHooks(),
  };
  const hooks = {
    ...emptyEngineHooks(),
    localTurn: vi.fn(),
    focusOrchestrator: vi.fn(),
    dispatchPulse: vi.fn(),
    registerTheme: vi.fn(),
  };
  const pacer = createRevealPacer(
    {
      now: () => frameTime,
      request: (callback) => {
        frames.set(nextFrame, callback);
        return nextFrame++;
      },
      cancel: (handle) => void frames.delete(handle),
    },
    { showText: (slug, text) => chat().setStreamingText(text, slug), showLeadingOpacity: () => {} },
  );
  const address = {
    query: search,
    dropQuery: vi.fn((key: string) => void (address.query = address.query.replace(`${key}=onboarding`, ''))),
  };
  const engine = createChatEngine({
    cloud,
    clock,
    pacer,
    context,
    connect: (handlers) =>
      createTenantConnection({
        clock,
        openSource: (url) => new FakeEventSource(url),
        address: () => 'https://cloud.test/api/stream',
        jwtIsStale: () => false,
        tryRefreshToken: async () => 'ok',
        endSession: () => {},
        listCompanions: async () => [],
        context,
        handlers,
      }),
    session,
    events,
    address: { search: () => address.query, dropQuery: address.dropQuery },
    userId: () => 'u1',
    timeZone: () => 'Europe/Berlin',
    hooks,
    log: { log: () => {}, warn: () => {}, error: () => {} },
    ...(upkeep ? { upkeep } : {}),
    ...(local ? { local } : {}),
  });
  const runFrames = (ms: number) => {
    const end = frameTime + ms;
    while (frameTime + 16 <= end) {
      frameTime += 16;
      const due = [...frames.values()];
      frames.clear();
      for (const callback of due) callback();
    }
    frameTime = end;
  };
  const emit = (type: string, data: unknown) => FakeEventSource.last!.emit(type, data);
  return { engine, cloud, clock, context, storage, session, events, raised, hooks, runFrames, emit, address };
}

beforeEach(() => FakeEventSource.reset());
afterEach(() => vi.restoreAllMocks());

function fakeUpkeep() {
  return {
    sessionData: vi.fn(),
    compactionCheck: vi.fn(async () => {}),
    warmUp: vi.fn(async () => {}),
    modeChanged: vi.fn(async () => {}),
    companionCreated: vi.fn(async () => {}),
    companionDeleted: vi.fn(async () => {}),
  } satisfies SessionUpkeep;
}

describe('local session upkeep', () => {
  it.each([
    ['in the desktop shell', true, 1],
    ['in a browser', false, 0],
  ])('warms up at start %s', async (_name, desktop, warmUps) => {
    const upkeep = fakeUpkeep();
    await rig({ desktop, upkeep }).engine.start();
    expect(upkeep.warmUp).toHaveBeenCalledTimes(warmUps);
  });

  it('hears the mode-change event until torn down', async () => {
    const upkeep = fakeUpkeep();
    const r = rig({ upkeep });
    await r.engine.start();
    const detail = { billing_mode: 'standard', inference_mode: 'all_api' };
    r.events.dispatchEvent(new CustomEvent('olvy-billing-mode-changed', { detail }));
    r.engine.teardown();
    r.events.dispatchEvent(new CustomEvent('olvy-billing-mode-changed', { detail }));
    expect(upkeep.modeChanged.mock.calls).toEqual([[detail]]);
  });

  it.each([
    ['companion_created', 'companionCreated'],
    ['companion_deleted', 'companionDeleted'],
  ] as const)('hands %s over after the roster refresh', async (type, step) => {
    const upkeep = fakeUpkeep();
    const r = rig({ upkeep });
    await r.engine.start();
    expect(r.context.companionCache.size).toBeGreaterThan(0);
    const payload = { id: 'h-vera', name: 'Vera' };
    r.emit(type, payload);
    expect(r.context.companionCache.size).toBe(0);
    expect(upkeep[step].mock.calls).toEqual([[payload]]);
  });
});

describe('turns on the local tool', () => {
  function localRig() {
    let finishRun: (result: RunResult) => void = () => {};
    const runPrompt = vi.fn((..._args: unknown[]) => new Promise<RunResult>((resolve) => (finishRun = resolve)));
    const local: LocalInferenceDeps = {
      cloud: {
        persist: vi.fn(async () => ({})),
        turnContext: vi.fn(async () => ({})),
        stream: vi.fn(async () => ({})),
        backgroundResult: vi.fn(async () => ({})),
      },
      native: {
        runPrompt,
        listenForTokens: async () => () => {},
        listenForToolBoundary: async () => () => {},
        listenForAuthError: async () => () => {},
      },
      isMainWindow: () => true,
      random: () => 0.5,
    };
    const upkeep = fakeUpkeep();
    upkeep.sessionData.mockResolvedValue({ system_prompt: 'p', api_base_url: 'http://x', jwt_token: 't' });
    const r = rig({ inferenceMode: 'claude_code', desktop: true, upkeep, local });
    return { ...r, runPrompt, finish: (result: RunResult) => finishRun(result) };
  }

  it("runs a message on the user's tool and leaves the cloud's reply events of that companion alone meanwhile", async () => {
    const r = localRig();
    await r.engine.start();
    await r.engine.send('Plan my week', 'juno');
    await vi.waitFor(() => expect(r.runPrompt).toHaveBeenCalledTimes(1));
    expect(r.runPrompt.mock.calls[0]?.slice(0, 2)).toEqual(['p', 'Plan my week']);
    expect(r.cloud.sendMessage).not.toHaveBeenCalled();
    expect(r.hooks.localTurn).not.toHaveBeenCalled();
    r.emit('message_start', { helper_name: 'Juno', message_id: 'r1' });
    r.emit('message_delta', { helper_name: 'Juno', delta: 'from the cloud' });
    expect(chat().pendingMessageIds.juno).toBeUndefined();
    r.finish({ success: true, result_text: '', error: null, compaction_pending: false });
    await vi.waitFor(() => expect(chat().activeAgents.has('juno')).toBe(false));
    r.emit('message_start', { helper_name: 'Juno', message_id: 'r2' });
    expect(chat().pendingMessageIds.juno).toBe('r2');
  });

  it("takes the cloud's local turns from the stream", async () => {
    const r = localRig();
    await r.engine.start();
    r.emit('byo_sub_prompt', { message_id: 'm-1', helper_name: 'Juno', system_prompt: 's', user_content: 'u' });
    await vi.waitFor(() => expect(r.runPrompt).toHaveBeenCalledTimes(1));
    expect(r.runPrompt.mock.calls[0]?.[2]).toBe('m-1');
    r.finish({ success: true, result_text: '', error: null, compaction_pending: false });
  });
});

describe('start-up', () => {
  it('opens no stream when torn down while the team still loads', async () => {
    const { engine, cloud } = rig();
    let answer: (list: Array<{ id: string; name: string }>) => void = () => {};
    cloud.listCompanions.mockImplementation(() => new Promise((resolve) => (answer = resolve)));
    const started = engine.start();
    engine.teardown();
    answer([{ id: 'h-olvy', name: 'Olvy' }]);
    await started;
    expect(FakeEventSource.last).toBeUndefined();
  });

  it('finds or makes each companion conversation, loads its history and connects', async () => {
    const { engine, cloud } = rig();
    cloud.listMessages.mockImplementation(async (id: string) =>
      id === 'c-olvy' ? [{ id: 'm1', direction: 'inbound', content: 'Hello', sent_at: '2030-05-01T09:00:00Z' }] : [],
    );
    await engine.start();
    expect(FakeEventSource.opened).toHaveLength(1);
    expect(cloud.createConversation).toHaveBeenCalledWith({ title: 'Juno Chat', primary_helper_id: 'h-juno' });
    expect(cloud.listMessages).toHaveBeenCalledWith('c-olvy', { limit: 200, cross_channel: true });
    expect(chat().messages.olvy?.map((m) => m.content)).toEqual(['Hello']);
  });

  const onboardingCases: Array<[string, string, Record<string, string>, number, Record<string, string>]> = [
    ['the address asks for it', '?from=onboarding', {}, 1, {}],
    ['the session says so', '', { olvy_just_onboarded: 'true' }, 1, {}],
    ['it was already sent for this user', '?from=onboarding', {}, 0, { olvy_first_message_sent_u1: 'true' }],
    ['nothing asks for it', '', {}, 0, {}],
  ];
  it.each(onboardingCases)(
    'asks for the first message after onboarding once: %s',
    async (_label, search, sessionKeys, calls, localKeys) => {
      const r = rig({ search });
      for (const [k, v] of Object.entries(sessionKeys)) r.session.set(k, v);
      for (const [k, v] of Object.entries(localKeys)) r.storage.set(k, v);
      await r.engine.start();
      expect(r.cloud.triggerFirstMessage.mock.calls).toEqual(calls ? [[{ brief: 'world' }]] : []);
      if (calls) {
        expect(r.storage.get('olvy_first_message_sent_u1')).toBe('true');
        expect(r.session.get('olvy_pending_walkthrough')).toBe('1');
        expect(r.session.get('olvy_just_onboarded')).toBeNull();
        expect(r.raised).toEqual(['olvy-start-walkthrough']);
        expect(r.address.query).not.toContain('from=onboarding');
      }
    },
  );
});

describe('send', () => {
  it.each([
    ['not busy: no caption, the companion thinks', 'all_api', false, undefined],
    ['busy in the cloud', 'all_api', true, BUSY_CAPTION],
    ['busy with a local turn', 'claude_code', true, LOCAL_BUSY_CAPTION],
  ])('%s', async (_label, mode, busy, caption) => {
    const r = rig({ inferenceMode: mode });
    await r.engine.start();
    r.context.modes.inferenceMode = mode;
    if (busy) chat().setStreamingText('Half a rep', 'juno');
    await r.engine.send('One more thing', 'juno');
    const mine = chat().messages.juno?.find((m) => m.role === 'user');
    expect(mine?.queuedCaption).toBe(caption);
    expect(chat().streamingTexts.juno).toBe(busy ? 'Half a rep' : undefined);
    if (!busy) expect(chat().thinkingAgent).toBe('juno');
  });

  it('sends to the cloud with the time zone, and with files even in the local mode', async () => {
    const r = rig({ inferenceMode: 'claude_code', desktop: true });
    await r.engine.start();
    await r.engine.send('See attached', 'juno', ['f1']);
    expect(r.cloud.sendMessage).toHaveBeenCalledWith('c-new', {
      content: 'See attached',
      content_type: 'text_with_attachments',
      attachments: ['f1'],
      timezone: 'Europe/Berlin',
    });
    expect(r.hooks.localTurn).not.toHaveBeenCalled();
    await r.engine.send('No files', 'juno');
    expect(r.hooks.localTurn).toHaveBeenCalledWith(
      expect.objectContaining({ text: 'No files', slug: 'juno', companionId: 'h-juno' }),
    );
    expect(r.cloud.sendMessage).toHaveBeenCalledTimes(1);
  });

  it.each([
    ['no conversation can be found', 'scout', CONVERSATION_ERROR],
    ['the cloud refuses the message', 'juno', '[error] Message send failed: quota'],
  ])('shows an error line when %s', async (_label, slug, text) => {
    const r = rig();
    await r.engine.start();
    r.cloud.sendMessage.mockRejectedValueOnce(new Error('quota'));
    await r.engine.send('Hi', slug);
    expect(chat().messages[slug]?.at(-1)).toMatchObject({ role: 'assistant', content: text });
  });
});

describe('replies', () => {
  it('reveals, files after the reveal, saves the trail and ignores deltas after the end', async () => {
    const r = rig();
    await r.engine.start();
    chat().addStatusAck({ id: 's1', agentSlug: 'juno', text: 'Searching', phase: 'executing', timestamp: 1 });
    r.emit('message_start', { helper_name: 'Juno', message_id: 'r1' });
    expect([chat().thinkingAgent, chat().pendingMessageIds.juno]).toEqual(['juno', 'r1']);
    r.emit('message_delta', { helper_name: 'Juno', delta: 'Found three papers.' });
    r.runFrames(300);
    expect(chat().streamingTexts.juno?.length).toBeGreaterThan(0);
    r.emit('message_end', { helper_name: 'Juno', message_id: 'r1', full_text: 'Found three papers.' });
    expect(chat().messages.juno ?? []).toEqual([]);
    r.runFrames(2000);
    expect(chat().messages.juno?.map((m) => [m.id, m.content])).toEqual([['r1', 'Found three papers.']]);
    expect(chat().streamingTexts.juno).toBeUndefined();
    expect(r.cloud.saveToolTrail).toHaveBeenCalledWith('r1', [{ text: 'Searching', phase: 'complete' }]);

    r.emit('message_delta', { helper_name: 'Juno', delta: 'late' });
    r.runFrames(500);
    expect(chat().streamingTexts.juno).toBeUndefined();
    r.emit('message_start', { helper_name: 'Juno', message_id: 'r2' });
    r.emit('message_delta', { helper_name: 'Juno', delta: 'Next' });
    r.runFrames(500);
    expect(chat().streamingTexts.juno).toBe('Next');
  });

  it('keeps a reply a newer one overtook, as far as it came, and makes it whole when it ends', async () => {
    const r = rig();
    await r.engine.start();
    r.emit('message_start', { helper_name: 'Juno', message_id: 'r1' });
    r.emit('message_delta', { helper_name: 'Juno', delta: 'The first reply, ' });
    r.runFrames(200);
    r.emit('message_start', { helper_name: 'Juno', message_id: 'r2' });
    expect(chat().messages.juno?.map((m) => [m.id, m.content])).toEqual([['r1', 'The first reply, ']]);
    r.emit('message_delta', { helper_name: 'Juno', delta: 'The second.' });
    r.emit('message_end', { helper_name: 'Juno', message_id: 'r1', full_text: 'The first reply, whole.' });
    r.runFrames(500);
    // The second reply still comes in after the first one's end.
    expect([chat().pendingMessageIds.juno, chat().streamingTexts.juno]).toEqual(['r2', 'The second.']);
    r.emit('message_end', { helper_name: 'Juno', message_id: 'r2', full_text: 'The second.' });
    r.runFrames(2000);
    expect(chat().messages.juno?.map((m) => [m.id, m.content])).toEqual([
      ['r1', 'The first reply, whole.'],
      ['r2', 'The second.'],
    ]);
  });

  it('a configuration request sends the prefixed text, shows the message and files its step with the reply', async () => {
    const r = rig();
    await r.engine.start();
    r.events.dispatchEvent(
      new CustomEvent('olvy-config-request', {
        detail: { message: 'make it blue', source: 'canvas_config', name: 'Q3', nodeId: 'n1' },
      }),
    );
    await settle();
    expect(r.cloud.sendMessage).toHaveBeenCalledWith(
      'c-olvy',
      expect.objectContaining({ content: '[Canvas config — "Q3", node: n1] make it blue' }),
    );
    expect(chat().messages.olvy?.at(-1)).toMatchObject({
      content: 'make it blue',
      configSourceLabel: 'Canvas Config — Q3',
    });
    r.emit('message_end', { helper_name: 'Olvy', message_id: 'r9', full_text: 'Done, it is blue.' });
    expect(r.cloud.saveToolTrail).toHaveBeenCalledWith('r9', [{ text: 'Configuring: Q3', phase: 'complete' }]);
    expect(chat().statusAcks).toEqual([]);
  });

  it('Stop keeps the revealed part out of the list and asks the cloud to cancel', async () => {
    const r = rig();
    await r.engine.start();
    await r.engine.send('Tell me a story', 'olvy');
    r.emit('message_start', { helper_name: 'Olvy', message_id: 'r3' });
    r.emit('message_delta', { helper_name: 'Olvy', delta: 'Once upon a time there was a very long story.' });
    r.runFrames(300);
    await r.engine.cancel('olvy');
    r.emit('message_delta', { helper_name: 'Olvy', delta: ' More' });
    r.runFrames(1000);
    expect(chat().streamingTexts.olvy).toBeUndefined();
    expect(chat().messages.olvy?.map((m) => m.role)).toEqual(['user']);
    expect(r.cloud.cancel).toHaveBeenCalledWith('c-olvy');
  });

  it('moves a renamed companion with its conversation', async () => {
    const r = rig();
    await r.engine.start();
    await r.engine.send('Hi', 'juno');
    expect(r.hooks.dispatchPulse.mock.calls).toEqual([['juno']]);
    r.emit('companion_updated', { id: 'h-juno', role: 'writer' });
    expect(r.hooks.registerTheme).not.toHaveBeenCalled();
    r.emit('companion_updated', { id: 'h-juno', old_name: 'Juno', name: 'June' });
    expect(r.hooks.registerTheme.mock.calls).toEqual([[{ id: 'h-juno', old_name: 'Juno', name: 'June' }]]);
    expect(chat().messages.june?.map((m) => m.content)).toEqual(['Hi']);
    await r.engine.send('Still there?', 'june');
    expect(r.cloud.sendMessage).toHaveBeenLastCalledWith('c-new', expect.objectContaining({ content: 'Still there?' }));
  });
});

describe('work events', () => {
  it("reads the requester's newest replies from the cloud 20 s after a delegation ends, and not after teardown", async () => {
    const r = rig();
    await r.engine.start();
    FakeEventSource.last!.open();
    const asked: string[] = [];
    cloud.use(
      http.get(at('/conversations/:id/messages'), ({ request }) => {
        const url = new URL(request.url);
        asked.push(`${url.pathname.replace(/^.*\/conversations/, '/conversations')}${url.search}`);
        return HttpResponse.json([
          { id: 'm9', direction: 'outbound', content: 'Juno booked it.', sent_at: '2030-05-01T10:00:10Z' },
        ]);
      }),
    );
    r.cloud.listMessages.mockImplementation(async (id: string, query: unknown) => {
      const answer = await chatCloud.listMessages(id, query as { limit: number });
      return Array.isArray(answer) ? answer : [];
    });
    r.emit('task_completed', { task_id: 't1', companion_id: 'h-juno', companion_name: 'Juno', from_helper_id: 'olvy' });
    r.emit('task_completed', { task_id: 't2', companion_id: 'h-juno', companion_name: 'Juno', from_helper_id: 'olvy' });
    r.clock.advance(19_999);
    await settle();
    expect(asked).toEqual([]);
    r.clock.advance(1);
    await vi.waitFor(() => expect(chat().messages.olvy?.map((m) => m.content)).toEqual(['Juno booked it.']));
    expect(asked).toEqual(['/conversations/c-olvy/messages?limit=10', '/conversations/c-olvy/messages?limit=10']);

    r.emit('task_completed', { task_id: 't3', companion_id: 'h-juno', companion_name: 'Juno' });
    r.engine.teardown();
    r.clock.advance(20_000);
    await settle();
    expect(asked).toHaveLength(2);
  });
});
