// A direct local turn inside the desktop shell: a fake host runs the prompt
// and sends the tool's events, msw answers the cloud, the pause and reveal
// timers run on a manual clock.
import { render, screen } from '@testing-library/react';
import { http, HttpResponse } from 'msw';
import { createElement } from 'react';
import { describe, expect, it, vi } from 'vitest';
import type { RunResult } from '../../../lib/native';
import { at, cloud } from '../../../test/cloud';
import { HostError } from '../../../test/fake-bridge';
import { ManualClock } from '../../../test/fakes';
import { chat, deferred, ok, settle, T0, withLocalHost, type Deferred } from '../../../test/local-host';
import { LoginExpiredCard } from '../components/login-expired-card';
import { createAccountNotes, type AccountNotes } from './account-notes';
import type { LocalTurn } from './chat-engine';
import type { RevealPacer } from './reveal-pacer';
import type { SessionStartData } from './session-upkeep';

const host = withLocalHost({ turns: () => import('./local-turn') });

const START: SessionStartData = {
  system_prompt: 'You are Juno.',
  connection: { mode: 'local' },
  api_base_url: 'http://127.0.0.1:8420',
  jwt_token: 'tool-bearer',
};
const TURN: LocalTurn = { text: 'Plan my week', slug: 'juno', conversationId: 'c-juno', companionId: 'h-juno' };

/** A pacer without frames: nothing has started showing, so a finish is at once. */
const stillPacer = (): RevealPacer & { targets: string[] } => {
  const targets: string[] = [];
  return {
    targets,
    setRevealTarget: (text) => void targets.push(text),
    finishReveal: (_text, _slug, done) => done(),
    flushReveal: () => {},
    resetReveal: () => {},
    resetAll: () => {},
  };
};

interface Rig {
  readonly clock: ManualClock;
  readonly notes: AccountNotes;
  readonly localTurns: Set<string>;
  readonly lines: string[];
  /** Bodies of `/byo-sub/persist`, in arrival order. */
  readonly persists: Array<Record<string, unknown>>;
  /** Bodies of the stream posts. */
  readonly streamed: Array<Record<string, unknown>>;
  readonly runs: Array<Record<string, unknown>>;
  readonly run: Deferred<RunResult>;
  readonly compactions: unknown[][];
  start(turn?: LocalTurn): Promise<void>;
  /** The run id, once the prompt has gone to the host. */
  runId(): Promise<string>;
  token(text: string): void;
}

function rig({
  sessionData = async (): Promise<SessionStartData> => START,
  streamAnswer = {} as Record<string, unknown>,
  pacer = stillPacer() as RevealPacer,
} = {}): Rig {
  const clock = new ManualClock();
  clock.time = T0;
  const lines: string[] = [];
  const persists: Array<Record<string, unknown>> = [];
  const streamed: Array<Record<string, unknown>> = [];
  const runs: Array<Record<string, unknown>> = [];
  const compactions: unknown[][] = [];
  const run = deferred<RunResult>();
  const notes = createAccountNotes();
  const localTurns = new Set<string>();
  let draws = 0;
  cloud.use(
    http.post(at('/byo-sub/persist'), async ({ request }) => {
      persists.push((await request.json()) as Record<string, unknown>);
      return HttpResponse.json({});
    }),
    http.post(at('/conversations/:id/byo-sub-stream'), async ({ request }) => {
      streamed.push((await request.json()) as Record<string, unknown>);
      return HttpResponse.json(streamAnswer);
    }),
    http.get(at('/byo-sub/turn-context/:id'), () => HttpResponse.json({})),
  );
  host.bridge.handle('run_prompt', (args) => {
    runs.push(args);
    return run.promise;
  });
  const line =
    (level: string) =>
    (...parts: unknown[]) =>
      void lines.push(`${level} ${parts.map((p) => (p instanceof Error ? p.message : String(p))).join(' ')}`);
  const direct = host.turns.createDirectTurns({
    chat,
    clock,
    pacer,
    cloud: host.localCloud,
    native: host.native,
    upkeep: {
      sessionData,
      compactionCheck: async (...args) => void compactions.push(args),
    },
    notes,
    localTurns,
    timeZone: () => 'Europe/Berlin',
    random: () => (draws = (draws + 0.137) % 1),
    log: { log: line('log'), warn: line('warn'), error: line('error') },
  });
  const r: Rig = {
    clock,
    notes,
    localTurns,
    lines,
    persists,
    streamed,
    runs,
    run,
    compactions,
    start: (turn = TURN) => direct(turn),
    runId: async () => {
      await vi.waitFor(() => expect(runs).toHaveLength(1));
      return runs[0]!.messageId as string;
    },
    token: (text) => host.bridge.emit('byo_sub_token', { token: text, message_id: runs[0]!.messageId }),
  };
  return r;
}

const stored = (slug = 'juno') => (chat().messages[slug] ?? []).map((m) => [m.id, m.content]);

describe('the run message id', () => {
  it.each([
    ['six base-36 characters of the fraction', 0.123456789, 'byo-1700000000000-4fzzzx'],
    ['a short fraction padded', 0.5, 'byo-1700000000000-i00000'],
  ])('%s', (_name, random, id) => {
    expect(host.turns.runMessageId(1_700_000_000_000, () => random)).toBe(id);
  });
});

describe("the tool's readiness word", () => {
  it.each([
    ['at the end, on a line of its own', 'Done.\nREADY', 'Done.'],
    ['after a space', 'Done. READY ', 'Done.'],
    ['alone', ' READY', ''],
    ['ending a longer word', 'ALREADY', 'ALREADY'],
    ['in the middle', 'READY or not', 'READY or not'],
  ])('%s', (_name, text, kept) => {
    expect(host.turns.withoutReady(text)).toBe(kept);
  });
});

describe('a direct local turn', () => {
  it('cuts the reply at a pause into two stored messages, the second under a fresh id, and never stores READY', async () => {
    const r = rig();
    const done = r.start();
    const runId = await r.runId();
    expect(r.localTurns.has('juno')).toBe(true);
    expect(chat().thinkingAgent).toBe('juno');

    r.token('Hello');
    r.clock.advance(900);
    await vi.waitFor(() => expect(stored()).toEqual([[runId, 'Hello']]));
    r.token(' World');
    r.token('\nREADY');
    r.run.resolve(ok('Hello World'));
    await done;

    const messages = stored();
    expect(messages).toHaveLength(2);
    expect(messages[0]).toEqual([runId, 'Hello']);
    expect(messages[1]![1]).toBe('World');
    expect(messages[1]![0]).toMatch(/^byo-\d+-[0-9a-z]{6}$/);
    expect(messages[1]![0]).not.toBe(runId);
    expect(r.persists).toEqual([
      {
        conversation_id: 'c-juno',
        helper_id: 'h-juno',
        helper_name: 'Juno',
        user_content: 'Plan my week',
        assistant_response: '',
        message_id: runId,
      },
      {
        conversation_id: 'c-juno',
        helper_id: 'h-juno',
        helper_name: 'Juno',
        user_content: '',
        assistant_response: 'Hello',
        message_id: runId,
        continuing: true,
      },
      {
        conversation_id: 'c-juno',
        helper_id: 'h-juno',
        helper_name: 'Juno',
        user_content: '',
        assistant_response: 'World',
        message_id: messages[1]![0],
      },
    ]);
    expect(JSON.stringify(chat().messages)).not.toContain('READY');

    // Clean: the run's listeners are gone and the companion is idle again.
    expect(r.localTurns.size).toBe(0);
    expect(chat().thinkingAgent).toBeNull();
    expect(chat().activeAgents.has('juno')).toBe(false);
    r.token('late');
    await settle();
    expect(chat().streamingTexts.juno).toBeUndefined();
    expect(stored()).toHaveLength(2);
  });

  it('sends the run with the session data, the message id and the conversation, and checks compaction after it', async () => {
    const r = rig();
    const done = r.start({ ...TURN, extraData: { config_source: 'widget', config_source_label: 'Weather' } });
    const runId = await r.runId();
    r.token('Fine.');
    r.run.resolve({ ...ok('Fine.'), compaction_pending: true });
    await done;
    expect(r.runs[0]).toEqual({
      systemPrompt: 'You are Juno.',
      userContent: 'Plan my week',
      messageId: runId,
      connection: { mode: 'local' },
      helperId: 'h-juno',
      apiBaseUrl: 'http://127.0.0.1:8420',
      jwtToken: 'tool-bearer',
      conversationId: 'c-juno',
    });
    expect(r.compactions).toEqual([[true, 'h-juno', 'c-juno', 'http://127.0.0.1:8420', 'tool-bearer']]);
    // One stream without a pause: one segment under the run id, still marked as going on; the final commit is empty.
    expect(stored()).toEqual([[runId, 'Fine.']]);
    expect(r.persists.map((p) => [p.message_id, p.assistant_response, p.continuing, p.extra_data])).toEqual([
      [runId, '', undefined, { config_source: 'widget', config_source_label: 'Weather' }],
      [runId, 'Fine.', true, { config_source: 'widget', config_source_label: 'Weather' }],
    ]);
  });

  it.each([
    [
      "the companion's own tool commits the text before it and goes on under the cloud's id",
      'mcp__olvy-tools__search',
      (runId: string) => [{ message_id: runId, commit: true, text: 'First paragraph.' }],
      (runId: string) => [
        [runId, 'First paragraph.'],
        ['cloud-2', 'Second paragraph.'],
      ],
    ],
    [
      'a tool of the tool itself commits nothing',
      'WebSearch',
      () => [],
      (runId: string) => [[runId, 'First paragraph. Second paragraph.']],
    ],
  ])('%s', async (_name, tool, posts, messages) => {
    const r = rig({ streamAnswer: { new_message_id: 'cloud-2' } });
    const done = r.start();
    const runId = await r.runId();
    r.token('First paragraph.');
    host.bridge.emit('byo_sub_tool_use', { message_id: runId, tool_name: tool });
    await settle();
    r.token(' Second paragraph.');
    r.run.resolve(ok());
    await done;
    expect(r.streamed).toEqual(posts(runId));
    expect(stored()).toEqual(messages(runId));
    expect(r.lines).toContain(
      `log [byo-debug] TOOL BOUNDARY #1: tool=${tool} mid=${runId} rustMid=${runId} accum=16chars`,
    );
  });

  it('takes a fresh id after a commit the cloud answers without one', async () => {
    const r = rig();
    const done = r.start();
    const runId = await r.runId();
    r.token('Looking.');
    host.bridge.emit('byo_sub_tool_use', { message_id: runId, tool_name: 'mcp__olvy-tools__search' });
    await settle();
    r.token('Found it.');
    r.run.resolve(ok());
    await done;
    const ids = stored().map(([id]) => id);
    expect(ids[0]).toBe(runId);
    expect(ids[1]).toMatch(/^byo-/);
    expect(ids[1]).not.toBe(runId);
  });

  it.each([
    ['a reveal that never catches up is cut off after 1.5 s', false, 1_500],
    ['a reveal that catches up stores at once', true, 0],
  ])('%s', async (_name, catchesUp, wait) => {
    let finish: (() => void) | null = null;
    const pacer = { ...stillPacer(), finishReveal: (_t: string, _s: string, done: () => void) => void (finish = done) };
    const r = rig({ pacer });
    const done = r.start();
    const runId = await r.runId();
    r.token('Hello');
    r.clock.advance(host.turns.PAUSE_MS);
    await vi.waitFor(() => expect(finish).not.toBeNull());
    if (catchesUp) finish!();
    if (wait > 0) {
      r.clock.advance(wait - 1);
      await settle();
      expect(stored()).toEqual([]);
      r.clock.advance(1);
    }
    await vi.waitFor(() => expect(stored()).toEqual([[runId, 'Hello']]));
    r.run.resolve(ok());
    await done;
  });

  it('ends the turn while the cloud has yet to name the next segment, and stores that segment once it does', async () => {
    const r = rig();
    const gate = deferred<void>();
    cloud.use(
      http.post(at('/conversations/:id/byo-sub-stream'), async () => {
        await gate.promise;
        return HttpResponse.json({ new_message_id: 'cloud-late' });
      }),
    );
    const done = r.start();
    const runId = await r.runId();
    r.token('Searching.');
    host.bridge.emit('byo_sub_tool_use', { message_id: runId, tool_name: 'mcp__olvy-tools__search' });
    r.token('Found.');
    r.run.resolve(ok());
    await vi.waitFor(() => expect(r.localTurns.size).toBe(0));
    expect(chat().activeAgents.has('juno')).toBe(false);
    expect(stored()).toEqual([[runId, 'Searching.']]);
    gate.resolve();
    await done;
    expect(stored()).toEqual([
      [runId, 'Searching.'],
      ['cloud-late', 'Found.'],
    ]);
  });

  it("ignores another run's events", async () => {
    const r = rig();
    const done = r.start();
    const runId = await r.runId();
    host.bridge.emit('byo_sub_token', { token: 'not ours', message_id: 'byo-other' });
    host.bridge.emit('byo_sub_tool_use', { message_id: 'byo-other', tool_name: 'mcp__olvy-tools__search' });
    host.bridge.emit('byo_auth_error', { message_id: 'byo-other', error: 'Please run /login' });
    r.token('Ours.');
    r.run.resolve(ok());
    await done;
    expect(stored()).toEqual([[runId, 'Ours.']]);
    expect(r.streamed).toEqual([]);
    expect(chat().byoAuthError).toBeNull();
  });
});

describe('the turn context', () => {
  const berlin = /^\[Current time: Wednesday, May 1, 2030 at 12:00 PM \(Europe\/Berlin\)\]$/;

  it.each([
    [
      'an answer is split into static and volatile parts in its key order',
      { current_time: 'Now: noon', persona_notes: 'Likes brevity', relevant_history: '', knowledge_results: 'K1' },
      [] as string[],
      { turnContext: 'Likes brevity', turnContextVolatile: 'Now: noon\n\nK1' },
    ],
    [
      'account notes go in front of the volatile part',
      { recent_actions: 'Sent mail' },
      ['Integration connected: gmail', 'Companion removed: Pax'],
      {
        turnContextVolatile: '[Account update]\nIntegration connected: gmail\nCompanion removed: Pax\n\nSent mail',
      },
    ],
    ['an answer of empty values gives no context', { current_time: '', persona: '' }, [], {}],
  ])('%s', async (_name, answer, queued, expected) => {
    const r = rig();
    cloud.use(http.get(at('/byo-sub/turn-context/:id'), () => HttpResponse.json(answer)));
    for (const note of queued) r.notes.queue(note);
    const done = r.start();
    await r.runId();
    r.run.resolve(ok());
    await done;
    const { turnContext, turnContextVolatile } = r.runs[0]!;
    expect({
      ...(turnContext === undefined ? {} : { turnContext }),
      ...(turnContextVolatile === undefined ? {} : { turnContextVolatile }),
    }).toEqual(expected);
    expect(r.notes.take('h-juno')).toEqual([]);
  });

  it.each([
    ['late by seven seconds', 'late'],
    ['failing', 'fails'],
  ])('a turn context %s gives only the current time', async (_name, how) => {
    const r = rig();
    const asked = deferred<string>();
    const late = deferred<void>();
    cloud.use(
      http.get(at('/byo-sub/turn-context/:id'), async ({ request }) => {
        asked.resolve(request.url);
        if (how === 'fails') return HttpResponse.json({ detail: 'down' }, { status: 500 });
        await late.promise;
        return HttpResponse.json({ current_time: 'too late' });
      }),
    );
    r.notes.queue('Skill packs updated — your available skills may have changed', 'h-juno');
    const done = r.start();
    expect(await asked.promise).toContain('/byo-sub/turn-context/h-juno?q=Plan%20my%20week');
    if (how === 'late') {
      await settle();
      expect(r.runs).toHaveLength(0);
      r.clock.advance(host.turns.TURN_CONTEXT_TIMEOUT_MS);
    }
    await r.runId();
    const volatile = r.runs[0]!.turnContextVolatile as string;
    const [notes, time] = volatile.split('\n\n');
    expect(notes).toBe('[Account update]\nSkill packs updated — your available skills may have changed');
    expect(time).toMatch(berlin);
    expect(r.runs[0]!.turnContext).toBeUndefined();
    late.resolve();
    r.run.resolve(ok());
    await done;
  });
});

describe('a turn that ends badly', () => {
  it('shows the login-expired state on an auth error, tells the cloud the turn is done and adds no message', async () => {
    const r = rig();
    const done = r.start();
    const runId = await r.runId();
    r.token('Half an ans');
    host.bridge.emit('byo_auth_error', { message_id: runId, error: 'Please run /login' });
    r.token('wer');
    r.clock.advance(1_000);
    r.run.resolve({ success: false, result_text: '', error: 'Please run /login', compaction_pending: false });
    await done;
    await vi.waitFor(() => expect(r.streamed).toHaveLength(1));
    expect(r.streamed).toEqual([{ message_id: runId, done: true, full_text: '' }]);
    expect(chat().byoAuthError).toEqual({ agentSlug: 'juno', messageId: runId, error: 'Please run /login' });
    render(createElement(LoginExpiredCard, { slug: 'juno' }));
    expect(screen.getByRole('alert')).toHaveTextContent('Local Claude Code login expiredPlease run /login');
    expect(stored()).toEqual([]);
    expect(chat().streamingTexts.juno).toBeUndefined();
    expect(r.persists.map((p) => p.assistant_response)).toEqual(['']);
  });

  it.each([
    [
      'session data that cannot be fetched',
      { sessionData: () => Promise.reject(new Error('401 Unauthorized')) },
      null,
      '[error] Failed to initialize companion session: 401 Unauthorized',
      'error [byo-sub] session-init failed: 401 Unauthorized',
    ],
    [
      'a run that answers a failure',
      {},
      { success: false, result_text: '', error: 'session died', compaction_pending: false },
      '[Claude Code error: session died]',
      null,
    ],
    [
      'a run that answers a failure without a reason',
      {},
      { success: false, result_text: '', error: null, compaction_pending: false },
      '[Claude Code error: unknown]',
      null,
    ],
    [
      'a run the host refuses',
      {},
      new HostError('no Claude Code tool found'),
      '[error] Local inference failed: no Claude Code tool found',
      'error [byo-sub] direct send failed: no Claude Code tool found',
    ],
  ])('%s ends the turn with one message', async (_name, options, outcome, message, line) => {
    const r = rig(options);
    // As the engine's send leaves it.
    chat().setThinkingAgent('juno');
    const done = r.start();
    if (outcome instanceof HostError) {
      await r.runId();
      r.run.reject(outcome);
    } else if (outcome) {
      await r.runId();
      r.run.resolve(outcome);
    }
    await done;
    expect(stored().map(([, content]) => content)).toEqual([message]);
    expect(stored()[0]![0]).toBe(`error-${T0}`);
    if (line) expect(r.lines).toContain(line);
    if (!outcome) expect(r.runs).toEqual([]);
    expect(r.localTurns.size).toBe(0);
    expect(chat().thinkingAgent).toBeNull();
  });

  it("tells the user when their message wasn't stored, and stores the reply only after it", async () => {
    const r = rig();
    const gate = deferred<void>();
    const order: string[] = [];
    cloud.use(
      http.post(at('/byo-sub/persist'), async ({ request }) => {
        const body = (await request.json()) as Record<string, unknown>;
        if (body.user_content !== '') {
          await gate.promise;
          order.push('user');
          return HttpResponse.json({ detail: 'conversation locked' }, { status: 409 });
        }
        order.push(`reply:${String(body.assistant_response)}`);
        return HttpResponse.json({});
      }),
    );
    const done = r.start();
    const runId = await r.runId();
    r.token('Sure.');
    r.clock.advance(900);
    await vi.waitFor(() => expect(stored()).toEqual([[runId, 'Sure.']]));
    await settle();
    expect(order).toEqual([]);
    gate.resolve();
    r.run.resolve(ok());
    await done;
    expect(order).toEqual(['user', 'reply:Sure.']);
    const contents = stored().map(([, content]) => content);
    expect(contents).toHaveLength(2);
    expect(contents[1]).toMatch(/^\[error\] Your message wasn't saved to the conversation: .*conversation locked/);
    expect(stored()[1]![0]).toMatch(/^error-\d+$/);
  });
});
