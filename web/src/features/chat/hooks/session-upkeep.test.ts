// Local session upkeep inside the desktop shell: a fake host answers the
// native commands, msw answers the cloud, the retry waits run on a manual clock.
import { http, HttpResponse } from 'msw';
import { afterAll, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { at, cloud, makeJwt } from '../../../test/cloud';
import { HostError, installFakeBridge, type FakeBridge } from '../../../test/fake-bridge';
import { ManualClock } from '../../../test/fakes';
import type { SessionUpkeep, SessionUpkeepDeps } from './session-upkeep';

type Native = typeof import('../../../lib/native');
type Upkeep = typeof import('./session-upkeep');
type Sessions = typeof import('../api/local-sessions');

let bridge: FakeBridge;
let native: Native;
let upkeepModule: Upkeep;
let sessions: Sessions;

beforeAll(async () => {
  bridge = installFakeBridge();
  vi.resetModules();
  native = await import('../../../lib/native');
  upkeepModule = await import('./session-upkeep');
  sessions = await import('../api/local-sessions');
});

afterAll(() => bridge.remove());

const T0 = Date.parse('2030-05-01T10:00:00Z');
const tokenExpiringIn = (seconds: number) => makeJwt({ sub: 'u1', exp: Math.floor(T0 / 1000) + seconds });
const HOUR_TOKEN = tokenExpiringIn(3600);

const TEAM = [
  { id: 'olvy', name: 'Olvy', agent_type: 'lead' },
  { id: 'h-juno', name: 'Juno', agent_type: 'companion' },
  { id: 'h-pax', name: 'Pax', agent_type: 'companion' },
  { id: 'h-scout', name: 'Scout', agent_type: 'bot' },
];

interface Rig {
  readonly upkeep: SessionUpkeep;
  readonly clock: ManualClock;
  readonly modes: SessionUpkeepDeps['modes'];
  readonly lines: string[];
  /** Companion ids asked for start data, with the clock's time of each request. */
  readonly inits: Array<[string, number]>;
}

function rig({ inferenceMode = 'claude_code' as string | null, desktop = true, token = HOUR_TOKEN } = {}): Rig {
  const clock = new ManualClock();
  clock.time = T0;
  const lines: string[] = [];
  const inits: Array<[string, number]> = [];
  const modes = { billingMode: 'subscription' as string | null, inferenceMode };
  cloud.use(
    http.get(at('/helpers'), () => HttpResponse.json(TEAM)),
    http.get(at('/byo-sub/session-init/:id'), ({ params }) => {
      const id = params.id as string;
      inits.push([id, clock.now()]);
      return HttpResponse.json({
        system_prompt: `You are ${id}.`,
        connection: { mode: 'local' },
        api_base_url: 'http://127.0.0.1:8420',
        jwt_token: token,
      });
    }),
  );
  const line =
    (level: string) =>
    (...parts: unknown[]) =>
      void lines.push(
        `${level} ${parts.map((p) => (p instanceof Error ? p.message : typeof p === 'string' ? p : JSON.stringify(p))).join(' ')}`,
      );
  const upkeep = upkeepModule.createSessionUpkeep({
    cloud: sessions.upkeepCloud,
    native,
    clock,
    modes,
    isDesktop: desktop,
    log: { log: line('log'), warn: line('warn') },
  });
  return { upkeep, clock, modes, lines, inits };
}

const sent = (cmd: string) => bridge.calls.filter((c) => c.cmd === cmd).map((c) => c.args);
const messageIds = () => sent('run_prompt').map((args) => args.messageId);
const usageAnswers = (inferenceMode: string) =>
  http.get(at('/user/usage'), () => HttpResponse.json({ billing_mode: 'subscription', inference_mode: inferenceMode }));

beforeEach(() => {
  bridge.calls.length = 0;
  bridge.handle('run_prompt', () => ({ success: true, result_text: '', error: null, compaction_pending: false }));
  bridge.handle('get_warm_sessions', () => []);
  bridge.handle('kill_session', () => true);
  bridge.handle('compact_session', () => true);
});

describe('the session start data lookup', () => {
  it.each([
    ['a token valid for an hour is kept', 3600, 1],
    ['a token expiring within the minute is fetched again', 30, 2],
    ['an expired token is fetched again', -10, 2],
  ])('%s', async (_name, seconds, requests) => {
    const r = rig({ token: tokenExpiringIn(seconds) });
    const first = await r.upkeep.sessionData('h-juno');
    const second = await r.upkeep.sessionData('h-juno');
    expect(r.inits.map(([id]) => id)).toEqual(Array(requests).fill('h-juno'));
    expect(second).toEqual(first);
    expect(first).toEqual({
      system_prompt: 'You are h-juno.',
      connection: { mode: 'local' },
      api_base_url: 'http://127.0.0.1:8420',
      jwt_token: tokenExpiringIn(seconds),
    });
  });

  it('keeps a valid entry until the clock brings it within a minute of its expiry', async () => {
    const r = rig({ token: tokenExpiringIn(600) });
    await r.upkeep.sessionData('h-juno');
    r.clock.time = T0 + 539_000;
    await r.upkeep.sessionData('h-juno');
    expect(r.inits).toHaveLength(1);
    r.clock.time = T0 + 541_000;
    await r.upkeep.sessionData('h-juno');
    expect(r.inits).toEqual([
      ['h-juno', T0],
      ['h-juno', T0 + 541_000],
    ]);
  });
});

describe('the warm-up at engine start', () => {
  it.each([
    ['"all_api" starts nothing', 'all_api', [], [], []],
    [
      '"claude_code" with every companion warm only says so',
      'claude_code',
      ['olvy', 'h-juno', 'h-pax'],
      [],
      ['log [pre-spawn] All sessions already warm — skipping'],
    ],
  ])('%s', async (_name, mode, warm, started, lines) => {
    cloud.use(usageAnswers(mode));
    bridge.handle('get_warm_sessions', () => warm);
    const r = rig();
    await r.upkeep.warmUp();
    expect(messageIds()).toEqual(started);
    expect(r.inits).toEqual([]);
    expect(r.lines).toEqual(lines);
  });

  it('starts the companions neither warm nor cached, never the bot, with their start data', async () => {
    cloud.use(usageAnswers('claude_code'));
    bridge.handle('get_warm_sessions', () => ['olvy']);
    bridge.handle('run_prompt', (args) => {
      if (args.helperId === 'h-pax') throw new HostError('Failed to launch claude');
      return { success: true, result_text: '', error: null, compaction_pending: false };
    });
    const r = rig();
    await r.upkeep.warmUp();
    await vi.waitFor(() => expect(r.lines).toHaveLength(4));
    expect(r.inits.map(([id]) => id).sort()).toEqual(['h-juno', 'h-pax']);
    expect(sent('run_prompt')).toEqual([
      {
        systemPrompt: 'You are h-juno.',
        userContent: '',
        messageId: 'pre-spawn-h-juno',
        connection: { mode: 'local' },
        helperId: 'h-juno',
        apiBaseUrl: 'http://127.0.0.1:8420',
        jwtToken: HOUR_TOKEN,
      },
      expect.objectContaining({ messageId: 'pre-spawn-h-pax', helperId: 'h-pax' }),
    ]);
    expect(r.lines.slice(0, 2)).toEqual([
      'log [pre-spawn] Starting 2 companions (all parallel)',
      'log [pre-spawn] All companion sessions dispatched',
    ]);
    expect(r.lines.slice(2).sort()).toEqual([
      'log [pre-spawn] ✓ Juno',
      'warn [pre-spawn] ✗ Pax: Failed to launch claude',
    ]);
    // What the warm-up fetched is what a later turn finds.
    await r.upkeep.sessionData('h-juno');
    expect(r.inits).toHaveLength(2);
  });

  it('skips a companion whose start data is cached and valid, and starts the rest although one lookup fails', async () => {
    cloud.use(usageAnswers('claude_code'));
    const r = rig();
    await r.upkeep.sessionData('olvy');
    cloud.use(http.get(at('/byo-sub/session-init/h-juno'), () => new HttpResponse(null, { status: 500 })));
    await r.upkeep.warmUp();
    await vi.waitFor(() => expect(r.lines).toContain('log [pre-spawn] ✓ Pax'));
    expect(messageIds()).toEqual(['pre-spawn-h-pax']);
    expect(r.lines[0]).toBe('log [pre-spawn] Starting 2 companions (all parallel)');
  });

  it('takes the usage of the third attempt, 4000 ms after the first', async () => {
    let asked = 0;
    cloud.use(
      http.get(at('/user/usage'), () =>
        ++asked < 3 ? new HttpResponse(null, { status: 503 }) : HttpResponse.json({ inference_mode: 'claude_code' }),
      ),
    );
    const r = rig();
    const done = r.upkeep.warmUp();
    for (const attempt of [1, 2]) {
      await vi.waitFor(() => expect(r.clock.pending()).toEqual([2_000]));
      expect(asked).toBe(attempt);
      expect(sent('run_prompt')).toEqual([]);
      r.clock.advance(2_000);
    }
    await done;
    await vi.waitFor(() => expect(messageIds()).toHaveLength(3));
    expect(asked).toBe(3);
    expect(r.inits.map(([, time]) => time)).toEqual([T0 + 4_000, T0 + 4_000, T0 + 4_000]);
    expect(messageIds().sort()).toEqual(['pre-spawn-h-juno', 'pre-spawn-h-pax', 'pre-spawn-olvy']);
  });

  it('gives up after three failed usage requests', async () => {
    let asked = 0;
    cloud.use(http.get(at('/user/usage'), () => (asked++, new HttpResponse(null, { status: 503 }))));
    const r = rig();
    const done = r.upkeep.warmUp();
    for (let i = 0; i < 2; i++) {
      await vi.waitFor(() => expect(r.clock.pending()).toEqual([2_000]));
      r.clock.advance(2_000);
    }
    await done;
    expect(asked).toBe(3);
    expect(r.clock.pending()).toEqual([]);
    expect(sent('get_warm_sessions')).toEqual([]);
  });

  it.each([
    [
      'unknown modes are taken from the usage',
      null,
      'claude_code',
      ['h1'],
      'log [mode-switch] Killed 1 Claude Code sessions',
    ],
    ['modes already known are kept', 'all_api', 'all_api', [], 'log [mode-switch] Spawning 3 Claude Code sessions'],
  ])('%s, so a later mode change knows the mode it leaves', async (_name, known, kept, killed, line) => {
    cloud.use(usageAnswers('claude_code'));
    bridge.handle('get_warm_sessions', () => ['olvy', 'h-juno', 'h-pax']);
    const r = rig({ inferenceMode: known });
    if (known === null) r.modes.billingMode = null;
    await r.upkeep.warmUp();
    expect(r.modes.inferenceMode).toBe(kept);
    bridge.handle('get_warm_sessions', () => (known === null ? ['h1'] : []));
    await r.upkeep.modeChanged({
      billing_mode: 'standard',
      inference_mode: known === null ? 'all_api' : 'claude_code',
    });
    expect(sent('kill_session')).toEqual(killed.map((helperId) => ({ helperId })));
    expect(r.lines).toContain(line);
  });

  it('does nothing outside the desktop shell', async () => {
    const r = rig({ desktop: false });
    await r.upkeep.warmUp();
    expect(bridge.calls).toEqual([]);
    expect(r.lines).toEqual([]);
  });
});

describe('the mode change', () => {
  it('kills every warm key when "claude_code" is left, the reserved one too, a refused kill included', async () => {
    bridge.handle('get_warm_sessions', () => ['h1', 'background-ops']);
    bridge.handle('kill_session', (args) => {
      if (args.helperId === 'h1') throw new HostError('busy');
      return true;
    });
    const r = rig();
    await r.upkeep.modeChanged({ billing_mode: 'standard', inference_mode: 'all_api' });
    expect(sent('kill_session')).toEqual([{ helperId: 'h1' }, { helperId: 'background-ops' }]);
    expect(r.lines).toEqual(['log [mode-switch] Killed 2 Claude Code sessions']);
    expect(r.modes).toEqual({ billingMode: 'standard', inferenceMode: 'all_api' });
  });

  it('warms only the companions not warm when "claude_code" is entered', async () => {
    bridge.handle('get_warm_sessions', () => ['h-juno']);
    const r = rig({ inferenceMode: 'all_api' });
    await r.upkeep.modeChanged({ billing_mode: 'subscription', inference_mode: 'claude_code' });
    await vi.waitFor(() => expect(r.lines).toHaveLength(3));
    expect(messageIds()).toEqual(['mode-switch-olvy', 'mode-switch-h-pax']);
    expect(r.lines[0]).toBe('log [mode-switch] Spawning 2 Claude Code sessions');
    expect(r.lines.slice(1).sort()).toEqual(['log [mode-switch] ✓ Olvy', 'log [mode-switch] ✓ Pax']);
  });

  it.each([
    ['the same mode again', 'claude_code', { billing_mode: 'byo', inference_mode: 'claude_code' }, true],
    ['outside the desktop shell', 'claude_code', { billing_mode: 'standard', inference_mode: 'all_api' }, false],
  ])('after %s only sets the modes and empties the cache', async (_name, before, detail, desktop) => {
    const r = rig({ inferenceMode: before, desktop });
    await r.upkeep.sessionData('h-juno');
    bridge.calls.length = 0;
    await r.upkeep.modeChanged(detail);
    expect(bridge.calls).toEqual([]);
    expect(r.modes).toEqual({ billingMode: detail.billing_mode, inferenceMode: detail.inference_mode });
    await r.upkeep.sessionData('h-juno');
    expect(r.inits).toHaveLength(2);
  });

  it('takes missing values as null', async () => {
    const r = rig({ inferenceMode: 'all_api', desktop: false });
    await r.upkeep.modeChanged({ inference_mode: 'claude_code' });
    expect(r.modes).toEqual({ billingMode: null, inferenceMode: 'claude_code' });
  });

  it('reports a failed transition', async () => {
    bridge.handle('get_warm_sessions', () => {
      throw new HostError('pool unavailable');
    });
    const r = rig();
    await r.upkeep.modeChanged({ inference_mode: 'all_api' });
    expect(r.lines).toEqual(['warn [mode-switch] Session transition failed: pool unavailable']);
  });
});

describe('the compaction check', () => {
  it('asks once per companion while a check runs, and again after it ended', async () => {
    const requests: string[] = [];
    let release: () => void = () => {};
    const gate = new Promise<void>((resolve) => (release = resolve));
    cloud.use(
      http.get(at('/byo-sub/compaction-bootstrap/:id'), async ({ request, params }) => {
        requests.push(`${params.id as string}${new URL(request.url).search}`);
        await gate;
        return HttpResponse.json({ summary: 'We planned the trip.', chars: 1200, source: 'summary' });
      }),
    );
    const r = rig();
    const first = r.upkeep.compactionCheck(true, 'h-juno', 'c/1', 'http://127.0.0.1:8420', HOUR_TOKEN);
    await vi.waitFor(() => expect(requests).toHaveLength(1));
    await r.upkeep.compactionCheck(true, 'h-juno', 'c/1', 'http://127.0.0.1:8420', HOUR_TOKEN);
    release();
    await first;
    expect(requests).toEqual(['h-juno?conversation_id=c%2F1']);
    expect(sent('compact_session')).toEqual([
      {
        helperId: 'h-juno',
        summary: 'We planned the trip.',
        apiBaseUrl: 'http://127.0.0.1:8420',
        jwtToken: HOUR_TOKEN,
        conversationId: 'c/1',
      },
    ]);
    expect(r.lines).toEqual(['log [compaction] h-juno: handoff 1200ch (summary) — session swapped']);
    await r.upkeep.compactionCheck(true, 'h-juno', undefined, 'http://127.0.0.1:8420', HOUR_TOKEN);
    expect(requests).toEqual(['h-juno?conversation_id=c%2F1', 'h-juno']);
  });

  it.each([
    [
      'an empty summary keeps the live session',
      () => HttpResponse.json({ summary: '', chars: 0, source: 'none' }),
      true,
      0,
      'warn [compaction] server returned an empty handoff — keeping live session',
    ],
    [
      'a kept session is said so',
      () => HttpResponse.json({ summary: 'notes', chars: 5, source: 'transcript' }),
      false,
      1,
      'log [compaction] h-juno: handoff 5ch (transcript) — bridge kept live session',
    ],
    [
      'a failed bootstrap is a warning',
      () => new HttpResponse(null, { status: 500 }),
      true,
      0,
      'warn [compaction] failed — live session keeps serving:',
    ],
  ])('%s', async (_name, answer, swapped, compactions, line) => {
    cloud.use(http.get(at('/byo-sub/compaction-bootstrap/:id'), answer));
    bridge.handle('compact_session', () => swapped);
    const r = rig();
    await r.upkeep.compactionCheck(true, 'h-juno', 'c1', 'http://127.0.0.1:8420', HOUR_TOKEN);
    expect(sent('compact_session')).toHaveLength(compactions);
    expect(r.lines).toHaveLength(1);
    expect(r.lines[0]?.startsWith(line)).toBe(true);
  });

  it.each([
    ['nothing pending', false, 'h-juno'],
    ['no companion', true, undefined],
  ])('with %s asks nothing', async (_name, pending, id) => {
    const r = rig();
    await r.upkeep.compactionCheck(pending, id, 'c1', 'http://127.0.0.1:8420', HOUR_TOKEN);
    expect(sent('compact_session')).toEqual([]);
    expect(r.lines).toEqual([]);
  });

  it('hands the bridge fresh start data instead of a token about to expire', async () => {
    cloud.use(
      http.get(at('/byo-sub/compaction-bootstrap/:id'), () =>
        HttpResponse.json({ summary: 'notes', chars: 5, source: 'summary' }),
      ),
    );
    const r = rig();
    await r.upkeep.compactionCheck(true, 'h-juno', 'c1', 'http://old.example', tokenExpiringIn(20));
    expect(r.inits.map(([id]) => id)).toEqual(['h-juno']);
    expect(sent('compact_session')).toEqual([
      expect.objectContaining({ apiBaseUrl: 'http://127.0.0.1:8420', jwtToken: HOUR_TOKEN }),
    ]);
  });
});

describe('companions created and deleted', () => {
  it.each([
    ['a bot is never started', { id: 'h-bot', name: 'Scout', agent_type: 'bot' }, 'claude_code', []],
    ['nothing is started outside "claude_code"', { id: 'h-vera', name: 'Vera' }, 'all_api', []],
    ['a payload without an id starts nothing', { name: 'Vera' }, 'claude_code', []],
    ['a companion is started', { id: 'h-vera', name: 'Vera' }, 'claude_code', ['spawn-h-vera']],
  ])('%s', async (_name, payload, mode, runs) => {
    const r = rig({ inferenceMode: mode });
    await r.upkeep.companionCreated(payload);
    // Awaited: the run has answered when the handler ends.
    expect(messageIds()).toEqual(runs);
    expect(r.inits.map(([id]) => id)).toEqual(runs.length > 0 ? ['h-vera'] : []);
    expect(r.lines).toEqual(runs.length > 0 ? ['log [session] Spawned new companion: Vera'] : []);
  });

  it('reports a new companion whose start failed', async () => {
    bridge.handle('run_prompt', () => ({
      success: false,
      result_text: '',
      error: 'no login',
      compaction_pending: false,
    }));
    const r = rig();
    await r.upkeep.companionCreated({ id: 'h-vera' });
    expect(r.lines).toEqual(['warn [session] Failed to spawn new companion h-vera: no login']);
  });

  it.each([
    [
      'a pooled session is killed and said so',
      true,
      'claude_code',
      1,
      ['log [session] Killed session for deleted companion: Vera'],
    ],
    ['nothing pooled is silent', false, 'claude_code', 1, []],
    ['outside "claude_code" nothing is asked', true, 'all_api', 0, []],
  ])('deleted: %s', async (_name, killed, mode, kills, lines) => {
    bridge.handle('kill_session', () => killed);
    const r = rig({ inferenceMode: mode });
    await r.upkeep.sessionData('h-vera');
    await r.upkeep.companionDeleted({ id: 'h-vera', name: 'Vera' });
    expect(sent('kill_session')).toEqual(Array(kills).fill({ helperId: 'h-vera' }));
    expect(r.lines).toEqual(lines);
    // The cache entry stays.
    await r.upkeep.sessionData('h-vera');
    expect(r.inits).toHaveLength(1);
  });
});
