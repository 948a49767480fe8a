import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { createCloudClient, type CloudClient, type RefreshOutcome } from '../../../lib/cloud/cloud-client';
import { useChatStore } from '../../../stores/chat-store';
import { useActivityLogStore } from '../../../stores/work-stores';
import { makeJwt } from '../../../test/cloud';
import { FakeEventSource, ManualClock, memoryStorage } from '../../../test/fakes';
import { createAccountNotes } from './account-notes';
import { emptyStreamHooks, type StreamContext, type StreamHooks } from './stream-context';
import { createTenantConnection, type TenantConnectionDeps } from './tenant-connection';

const settle = () => new Promise((resolve) => setTimeout(resolve, 0));
const chat = () => useChatStore.getState();

interface Rig {
  clock: ManualClock;
  context: StreamContext;
  invalidated: unknown[][];
  raised: Array<[string, unknown]>;
  storage: ReturnType<typeof memoryStorage>;
  hooks: StreamHooks;
  refresh: ReturnType<typeof vi.fn<() => Promise<RefreshOutcome>>>;
  endSession: ReturnType<typeof vi.fn<() => void>>;
  stale: { value: boolean };
}

function rig(overrides: Partial<TenantConnectionDeps> = {}, inferenceMode: string | null = 'all_api') {
  const clock = new ManualClock();
  const invalidated: unknown[][] = [];
  const raised: Array<[string, unknown]> = [];
  const storage = memoryStorage();
  const hooks = { ...emptyStreamHooks(), openConfigure: vi.fn(), showPlace: vi.fn(), workerOrbs: vi.fn() };
  const context: StreamContext = {
    chat,
    modes: { billingMode: 'credits', inferenceMode },
    notes: createAccountNotes(),
    companionCache: new Map([['juno', 'h-juno']]),
    invalidate: (key) => void invalidated.push([...key]),
    raise: (name, detail) => void raised.push([name, detail]),
    storage,
    updateUser: vi.fn(),
    isDesktop: false,
    hooks,
  };
  const stale = { value: false };
  const refresh = vi.fn<() => Promise<RefreshOutcome>>(async () => 'ok');
  const endSession = vi.fn<() => void>();
  const connection = createTenantConnection({
    clock,
    openSource: (url) => new FakeEventSource(url),
    address: () => 'https://cloud.test/api/stream?token=t',
    jwtIsStale: () => stale.value,
    tryRefreshToken: refresh,
    endSession,
    listCompanions: async () => [],
    context,
    ...overrides,
  });
  const r: Rig = { clock, context, invalidated, raised, storage, hooks, refresh, endSession, stale };
  return { ...r, connection };
}

/** A real cloud client whose refreshes answer from `fetch`. */
function cloudClientFor(
  storage: ReturnType<typeof memoryStorage>,
  clock: ManualClock,
  fetch: () => Promise<Response>,
  events = new EventTarget(),
  secure: { token: string | null } = { token: 'r1' },
): CloudClient {
  return createCloudClient({
    apiBase: 'https://cloud.test/api',
    storage,
    clock,
    events,
    secure: {
      getRefreshToken: async () => secure.token,
      setRefreshToken: async (t) => void (secure.token = t),
      deleteRefreshToken: async () => void (secure.token = null),
    },
    fetch: fetch as typeof globalThis.fetch,
  });
}

beforeEach(() => FakeEventSource.reset());
afterEach(() => vi.restoreAllMocks());

describe('reconnecting', () => {
  it('waits 3 s, 4.5 s and 6.75 s after errors in a row, 30 s from the eleventh, and starts over after an open', async () => {
    const { connection, clock } = rig();
    connection.connect();
    const waits: number[] = [];
    for (let error = 1; error <= 12; error++) {
      FakeEventSource.last!.fail();
      expect(chat().wsStatus).toBe('error');
      waits.push(clock.pending()[0]!);
      clock.advance(clock.pending()[0]!);
      await settle();
    }
    expect(waits.slice(0, 3)).toEqual([3000, 4500, 6750]);
    expect(waits.slice(10)).toEqual([30000, 30000]);
    expect(FakeEventSource.opened).toHaveLength(13);

    FakeEventSource.last!.open();
    expect(chat().wsStatus).toBe('connected');
    FakeEventSource.last!.fail();
    expect(clock.pending()).toEqual([3000]);
  });

  it('refreshes a token that expires in 10 s before opening, and tries again 3 s after a network failure', async () => {
    const clock = new ManualClock();
    const storage = memoryStorage({ olvy_jwt: makeJwt({ exp: 10 }) });
    const fresh = makeJwt({ exp: 4_000_000_000 });
    const answers: Array<() => Response> = [
      () => {
        throw new TypeError('Failed to fetch');
      },
      () => Response.json({ jwt: fresh, refresh_token: 'r2' }),
    ];
    const fetch = vi.fn(async () => answers.shift()!());
    const client = cloudClientFor(storage, clock, fetch);
    const { connection } = rig({
      clock,
      address: () => `https://cloud.test/api/stream?token=${storage.get('olvy_jwt')}`,
      jwtIsStale: client.jwtIsStale,
      tryRefreshToken: client.tryRefreshToken,
      endSession: client.endSession,
    });
    connection.connect();
    connection.connect();
    expect(chat().wsStatus).toBe('connecting');
    await vi.waitFor(() => expect(clock.pending()).toEqual([3000]));
    expect(FakeEventSource.opened).toHaveLength(0);
    clock.advance(3000);
    await vi.waitFor(() => expect(FakeEventSource.opened).toHaveLength(1));
    expect(fetch).toHaveBeenCalledTimes(2);
    expect(FakeEventSource.last!.url).toBe(`https://cloud.test/api/stream?token=${fresh}`);
  });

  it('ends the session when the refresh after an error is refused, and connects no more', async () => {
    const storage = memoryStorage({ olvy_jwt: makeJwt({ exp: 4_000_000_000 }) });
    const secure = { token: 'r1' as string | null };
    const events = new EventTarget();
    const expired = vi.fn();
    events.addEventListener('olvy:auth_expired', expired);
    const clock = new ManualClock();
    const client = cloudClientFor(
      storage,
      clock,
      async () => new Response(JSON.stringify({ detail: 'Session revoked.' }), { status: 401 }),
      events,
      secure,
    );
    const { connection } = rig({
      clock,
      jwtIsStale: client.jwtIsStale,
      tryRefreshToken: client.tryRefreshToken,
      endSession: client.endSession,
    });
    connection.connect();
    FakeEventSource.last!.open();
    FakeEventSource.last!.fail();
    clock.advance(3000);
    await vi.waitFor(() => expect(expired).toHaveBeenCalledTimes(1));
    expect(storage.get('olvy_jwt')).toBeNull();
    expect(secure.token).toBeNull();
    clock.advance(120_000);
    await settle();
    expect(FakeEventSource.opened).toHaveLength(1);
    expect(clock.pending()).toEqual([]);
  });

  it('keeps the open stream when the token is refreshed, and a connect while open does nothing', () => {
    const { connection } = rig();
    connection.connect();
    FakeEventSource.last!.open();
    window.dispatchEvent(new Event('olvy:token_refreshed'));
    connection.connect();
    expect(FakeEventSource.opened).toHaveLength(1);
    expect(FakeEventSource.last!.closed).toBe(false);
  });

  it('after close, neither a pending retry nor a late refresh opens anything', async () => {
    const { connection, clock, stale } = rig();
    connection.connect();
    FakeEventSource.last!.fail();
    connection.close();
    clock.advance(60_000);
    stale.value = true;
    connection.connect();
    connection.close();
    await settle();
    expect(FakeEventSource.opened).toHaveLength(1);
  });
});

describe('on open', () => {
  it('shows which companions are busy and hands the list to the worker orbs', async () => {
    chat().setThinkingAgent('pax');
    chat().setAgentActive('pax');
    const companions = [
      { name: 'Juno', status: 'thinking' },
      { name: 'Pax', status: 'idle' },
      { name: 'Scout', status: 'queued' },
      { name: 'Olvy', status: 'asleep' },
      { status: 'working' },
    ];
    const { connection, hooks } = rig({ listCompanions: async () => companions });
    connection.connect();
    FakeEventSource.last!.open();
    await settle();
    expect([...chat().activeAgents].sort()).toEqual(['juno', 'scout']);
    expect(chat().thinkingAgent).toBe('juno');
    expect(hooks.workerOrbs).toHaveBeenCalledWith(companions);
  });

  it('ignores a failed read of the companion list', async () => {
    const { connection } = rig({ listCompanions: async () => Promise.reject(new Error('offline')) });
    connection.connect();
    FakeEventSource.last!.open();
    await settle();
    expect(chat().wsStatus).toBe('connected');
  });
});

describe('events', () => {
  const libraryKeys = [['library-reports'], ['library-artifacts-list'], ['library-overview']];

  it('refreshes the library once, 1500 ms after the first of two task_completed 200 ms apart', () => {
    const { connection, clock, invalidated } = rig();
    connection.connect();
    const stream = FakeEventSource.last!;
    stream.emit('task_completed', { task_id: 't1' });
    clock.advance(200);
    stream.emit('task_completed', { task_id: 't2' });
    clock.advance(1299);
    expect(invalidated).toEqual([]);
    clock.advance(1);
    expect(invalidated).toEqual(libraryKeys);
    clock.advance(10_000);
    expect(invalidated).toEqual(libraryKeys);
  });

  it('drops data that is not JSON, or a handler that throws, and handles the next event', () => {
    const { connection, clock, invalidated, storage, hooks } = rig();
    connection.connect();
    const stream = FakeEventSource.last!;
    stream.emitRaw('subscription_changed', '{"billing_mode": "byo"');
    stream.emitRaw('task_completed', 'not json');
    stream.emitRaw('automations_changed', '[1, 2]');
    clock.advance(5_000);
    expect(invalidated).toEqual([]);
    expect(storage.get('olvy_byo_setup_pending')).toBeNull();

    vi.mocked(hooks.openConfigure).mockImplementationOnce(() => {
      throw new Error('the world is not ready');
    });
    stream.emit('open_configure', { section: 'you' });
    stream.emit('subscription_changed', { billing_mode: 'byo' });
    expect(storage.get('olvy_byo_setup_pending')).toBe('byo');
  });

  it.each([
    [
      'companion_created',
      { name: 'Vera', role: 'analyst', persona: 'Careful. Quiet.' },
      'claude_code',
      ['New companion added: Vera (analyst) — Careful'],
    ],
    ['companion_created', { name: 'Vera' }, 'all_api', []],
    ['bot_created', {}, 'claude_code', ['New bot registered: Unknown (specialist) under companion']],
    [
      'companion_deleted',
      { name: 'Pax' },
      'claude_code',
      ['Companion removed: Pax — no longer available for dispatch'],
    ],
    [
      'integration_connected',
      { provider: 'mail' },
      'claude_code',
      ['Integration connected: mail — new tools available via search_integrations + run_integration_tool'],
    ],
    [
      'skill_packs_changed',
      { action: 'assigned', pack_name: 'Taxes', agent_id: 'h-juno' },
      'claude_code',
      ['New skill assigned to you: "Taxes" — use read_skill to access it when relevant'],
    ],
    [
      'skill_packs_changed',
      { action: 'renamed' },
      'claude_code',
      ['Skill packs updated — your available skills may have changed'],
    ],
    [
      'tools_changed',
      { companion_id: 'h-juno', tools: ['search', 'mail'] },
      'claude_code',
      ['Your available tools have been updated: search, mail'],
    ],
  ])('%s %j in %s queues %j for Juno', (type, payload, mode, notes) => {
    const { connection, context } = rig({}, mode);
    connection.connect();
    FakeEventSource.last!.emit(type, payload);
    expect(context.notes.take('h-juno')).toEqual(notes);
  });

  it('clears the companion cache and tells the page the configuration changed', () => {
    const { connection, context, raised } = rig();
    connection.connect();
    FakeEventSource.last!.emit('companion_deleted', { id: 'h-pax', name: 'Pax' });
    expect(context.companionCache.size).toBe(0);
    expect(raised).toEqual([['config-changed', { type: 'companion_deleted', id: 'h-pax', name: 'Pax' }]]);
  });

  it.each([
    ['companion_created', [['helpers']]],
    ['companion_deleted', [['helpers']]],
    ['bot_created', []],
  ])('%s refetches the team: %j', (type, keys) => {
    const { connection, invalidated } = rig();
    connection.connect();
    FakeEventSource.last!.emit(type, { id: 'h-pax', name: 'Pax' });
    expect(invalidated).toEqual(keys);
  });

  it('keeps the modes and the user record, and asks for the local set-up on byo', () => {
    const { connection, context, raised, storage, invalidated } = rig();
    connection.connect();
    FakeEventSource.last!.emit('subscription_changed', { billing_mode: 'byo', inference_mode: 'claude_code' });
    expect(context.modes).toEqual({ billingMode: 'byo', inferenceMode: 'claude_code' });
    expect(context.updateUser).toHaveBeenCalledWith({ billing_mode: 'byo', inference_mode: 'claude_code' });
    expect(invalidated).toEqual([['user'], ['companions']]);
    expect(storage.get('olvy_byo_setup_pending')).toBe('byo');
    expect(raised.map(([name]) => name)).toEqual(['config-changed', 'olvy-byo-setup-needed']);
  });

  it.each([
    ['graph_node_moved', { node_id: 'n1' }, ['olvy-graph-node-moved', { node_id: 'n1' }]],
    ['goals_changed', {}, ['olvy-goals-changed', undefined]],
    ['calendar_changed', { display_detail: 'Lunch' }, ['olvy-calendar-changed', undefined]],
  ])('raises %s again on the page', (type, payload, event) => {
    const { connection, raised } = rig();
    connection.connect();
    FakeEventSource.last!.emit(type, payload);
    expect(raised).toEqual([event]);
  });

  it.each([
    ['open_configure', { section: ' Abilities ' }, 'openConfigure', 'abilities'],
    ['open_configure', { section: 'settings' }, 'openConfigure', 'olvy'],
    ['open_configure', {}, 'openConfigure', 'olvy'],
    ['show_place', { place: 'Brain ' }, 'showPlace', 'brain'],
    ['show_place', { place: 'kitchen' }, 'showPlace', null],
  ] as const)('%s %j hands %s %s', (type, payload, hook, expected) => {
    const { connection, hooks } = rig();
    connection.connect();
    FakeEventSource.last!.emit(type, payload);
    expect(vi.mocked(hooks[hook]).mock.calls).toEqual(expected === null ? [] : [[expected]]);
  });

  it('ignores the events of a stream it has let go of', () => {
    const { connection, raised } = rig();
    connection.connect();
    const first = FakeEventSource.last!;
    first.fail();
    first.emit('goals_changed', {});
    expect(raised).toEqual([]);
  });
});

describe('activity lines', () => {
  it('puts a line in the activity log for each activity event, stamped by the connection clock', () => {
    const { connection, clock } = rig();
    clock.time = 42_000;
    connection.connect();
    const stream = FakeEventSource.last!;
    stream.emit('task_progress', { bot_name: 'Scout', tool_name: 'web_search' });
    stream.emit('task_failed', { task_id: 't1', companion_name: 'Juno', error: 'timeout' });
    stream.emit('recurring_task_failed', { task_id: 'r1' });
    stream.emit('graph_node_added', { id: 'n1', label: 'Ada' });
    stream.emit('ke_artifact', { entry_id: 'e1', title: 'Q3 plan' });
    stream.emit('knowledge_changed', { action: 'deleted', entry_id: 'e2' });
    stream.emit('knowledge_changed', { action: 'created', entry_id: 'e3', title: 'Tides' });
    stream.emit('collection_sync_complete', { collection_id: 'c1', tool_name: 'crm_deals' });
    stream.emit('integration_connected', { provider: 'gmail' });
    stream.emit('integration_disconnected', {});
    stream.emit('calendar_changed', {});
    stream.emit('goals_changed', {});
    expect(useActivityLogStore.getState().entries.map((e) => [e.verb, e.text, e.at])).toEqual([
      ['Web', 'Scout · search', 42_000],
      ['Help failed', 'Juno: timeout', 42_000],
      ['Routine failed', 'a routine', 42_000],
      ['Kept', 'Ada', 42_000],
      ['Produced', 'Q3 plan', 42_000],
      ['Knowledge added', 'Tides', 42_000],
      ['Indexed', 'crm deals collection', 42_000],
      ['Connected', 'gmail', 42_000],
      ['Disconnected', 'an app', 42_000],
      ['Calendar', 'updated', 42_000],
    ]);
  });
});
