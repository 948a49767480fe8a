// The cloud's turns and background jobs on the user's own Claude Code tool:
// a fake host runs the prompt and sends the tool's events, msw answers the
// cloud, the delta batching runs on a manual clock.
import { http, HttpResponse } from 'msw';
import { describe, expect, it, vi } from 'vitest';
import type { RunResult } from '../../../lib/native';
import { accentOfAgent } from '../../../stores/orb-themes';
import { at, cloud } from '../../../test/cloud';
import { HostError } from '../../../test/fake-bridge';
import { ManualClock } from '../../../test/fakes';
import { chat, deferred, ok, settle, T0, withLocalHost } from '../../../test/local-host';
import { createAccountNotes, type AccountNotes } from './account-notes';
import type { Payload, StreamContext } from './stream-context';

const host = withLocalHost({ jobs: () => import('./local-jobs') });

const PROMPT = {
  message_id: 'm-1',
  helper_id: 'h-juno',
  helper_name: 'Juno',
  system_prompt: 'You are Juno.',
  user_content: 'Summarise the thread',
  conversation_id: 'c-juno',
  connection: { mode: 'local' },
  api_base_url: 'http://127.0.0.1:8420',
  jwt_token: 'tool-bearer',
  dispatch_task_id: 't-9',
};

function rig({ main = true, desktop = true } = {}) {
  const clock = new ManualClock();
  clock.time = T0;
  const streamed: Array<Record<string, unknown>> = [];
  const results: Array<Record<string, unknown>> = [];
  const runs: Array<Record<string, unknown>> = [];
  const compactions: unknown[][] = [];
  const lines: string[] = [];
  let run = deferred<RunResult>();
  const notes: AccountNotes = createAccountNotes();
  cloud.use(
    http.post(at('/conversations/:id/byo-sub-stream'), async ({ request, params }) => {
      streamed.push({ conversation: params.id, ...((await request.json()) as Record<string, unknown>) });
      return HttpResponse.json({});
    }),
    http.post(at('/conversations/byo-sub/background-result'), async ({ request }) => {
      results.push((await request.json()) as Record<string, unknown>);
      return HttpResponse.json({});
    }),
  );
  host.bridge.handle('run_prompt', (args) => {
    runs.push(args);
    return run.promise;
  });
  const handlers = host.jobs.createLocalJobs({
    chat,
    clock,
    cloud: host.localCloud,
    native: host.native,
    upkeep: { compactionCheck: async (...args) => void compactions.push(args) },
    notes,
    isDesktop: desktop,
    isMainWindow: () => main,
    log: {
      warn: (...parts: unknown[]) => void lines.push(`warn ${parts.map(String).join(' ')}`),
      error: (...parts: unknown[]) => void lines.push(`error ${parts.map(String).join(' ')}`),
    },
  });
  const context = {} as StreamContext;
  return {
    clock,
    streamed,
    results,
    runs,
    compactions,
    notes,
    lines,
    get run() {
      return run;
    },
    next() {
      run = deferred<RunResult>();
    },
    prompt: (payload: Payload) => handlers.byo_sub_prompt(payload, context) as Promise<void>,
    background: (payload: Payload) => handlers.byo_sub_background(payload, context) as Promise<void>,
    token: (token: string, messageId = 'm-1') => host.bridge.emit('byo_sub_token', { token, message_id: messageId }),
    tool: (name: string, messageId = 'm-1') =>
      host.bridge.emit('byo_sub_tool_use', { tool_name: name, message_id: messageId }),
  };
}

describe("a cloud's turn", () => {
  it('runs with the payload, streams deltas in 80 ms batches and posts the end with the task id', async () => {
    const r = rig();
    r.notes.queue('Integration connected: gmail');
    const done = r.prompt({
      ...PROMPT,
      turn_context_static: 'Persona',
      turn_context_volatile: 'Now',
      turn_context: 'old',
    });
    await vi.waitFor(() => expect(r.runs).toHaveLength(1));
    expect(r.runs[0]).toEqual({
      systemPrompt: 'You are Juno.',
      userContent: 'Summarise the thread',
      messageId: 'm-1',
      connection: { mode: 'local' },
      helperId: 'h-juno',
      turnContext: 'Persona',
      turnContextVolatile: '[Account update]\nIntegration connected: gmail\n\nNow',
      apiBaseUrl: 'http://127.0.0.1:8420',
      jwtToken: 'tool-bearer',
      conversationId: 'c-juno',
    });
    r.token('Three ');
    r.token('points');
    r.clock.advance(79);
    await settle();
    expect(r.streamed).toEqual([]);
    r.clock.advance(1);
    r.token(': a, b, c.');
    r.run.resolve({ ...ok('ignored'), compaction_pending: true });
    await done;
    expect(r.streamed).toEqual([
      { conversation: 'c-juno', message_id: 'm-1', delta: 'Three points' },
      { conversation: 'c-juno', message_id: 'm-1', delta: ': a, b, c.' },
      {
        conversation: 'c-juno',
        message_id: 'm-1',
        done: true,
        full_text: 'Three points: a, b, c.',
        dispatch_task_id: 't-9',
      },
    ]);
    expect(r.compactions).toEqual([[true, 'h-juno', 'c-juno', 'http://127.0.0.1:8420', 'tool-bearer']]);
    expect(chat().messages).toEqual({});
  });

  it.each([
    [
      "an ordinary turn commits at the companion's own tool",
      {},
      [
        { delta: 'Looking.' },
        { commit: true, text: 'Looking.' },
        { delta: ' Found.' },
        { done: true, full_text: 'Found.' },
      ],
    ],
    [
      'a voice turn never commits',
      { channel: 'voice' },
      [{ delta: 'Looking. Found.' }, { done: true, full_text: 'Looking. Found.' }],
    ],
    [
      'an ephemeral turn never commits',
      { ephemeral: true },
      [{ delta: 'Looking. Found.' }, { done: true, full_text: 'Looking. Found.' }],
    ],
  ])('%s', async (_name, extra, posts) => {
    const r = rig();
    const done = r.prompt({ ...PROMPT, dispatch_task_id: undefined, ...extra });
    await vi.waitFor(() => expect(r.runs).toHaveLength(1));
    r.token('Looking.');
    r.tool('WebSearch');
    r.tool('mcp__olvy-tools__search');
    await settle();
    r.token(' Found.');
    r.run.resolve(ok());
    await done;
    expect(r.streamed.map(({ conversation: _c, message_id: _m, ...body }) => body)).toEqual(posts);
  });

  it.each([
    [
      'a run that answers a failure',
      { success: false, result_text: '', error: 'overloaded', compaction_pending: false },
      '[Claude Code error: overloaded]',
    ],
    [
      'a run the host refuses',
      new HostError('no Claude Code tool found'),
      '[Error running Claude Code locally: no Claude Code tool found]',
    ],
    ['a run that succeeds without streaming', ok('Quiet answer'), 'Quiet answer'],
  ])('%s ends with its text in the done post', async (_name, outcome, fullText) => {
    const r = rig();
    const done = r.prompt(PROMPT);
    await vi.waitFor(() => expect(r.runs).toHaveLength(1));
    if (outcome instanceof HostError) r.run.reject(outcome);
    else r.run.resolve(outcome);
    await done;
    expect(r.streamed).toEqual([
      { conversation: 'c-juno', message_id: 'm-1', done: true, full_text: fullText, dispatch_task_id: 't-9' },
    ]);
  });

  it('on a lost login shows the card for the companion and posts an empty end once', async () => {
    const r = rig();
    chat().setThinkingAgent('juno');
    chat().setAgentActive('juno');
    const done = r.prompt(PROMPT);
    await vi.waitFor(() => expect(r.runs).toHaveLength(1));
    r.token('Part');
    host.bridge.emit('byo_auth_error', { message_id: 'm-1', error: 'Please run /login' });
    r.token(' more');
    r.run.resolve({ success: false, result_text: '', error: 'Please run /login', compaction_pending: false });
    await done;
    await vi.waitFor(() => expect(r.streamed).toHaveLength(2));
    await settle();
    expect(chat().byoAuthError).toEqual({ agentSlug: 'juno', messageId: 'm-1', error: 'Please run /login' });
    expect(chat().thinkingAgent).toBeNull();
    expect(chat().activeAgents.has('juno')).toBe(false);
    expect(r.streamed.map(({ conversation: _c, message_id: _m, ...body }) => body)).toEqual([
      { delta: 'Part' },
      { done: true, full_text: '' },
    ]);
  });

  it('marks a finished helper of a parent with its accent', async () => {
    const r = rig();
    chat().addStatusAck({
      id: 'bot-Scout',
      agentSlug: 'juno',
      text: 'Scout working',
      phase: 'executing',
      timestamp: 1,
    });
    const done = r.prompt({ ...PROMPT, helper_name: 'Scout', parent_helper_name: 'Juno', ephemeral: true });
    await vi.waitFor(() => expect(r.runs).toHaveLength(1));
    r.run.resolve(ok('done'));
    await done;
    expect(chat().statusAcks).toEqual([
      {
        id: 'bot-done-Scout',
        agentSlug: 'juno',
        text: 'Scout finished',
        phase: 'complete',
        timestamp: T0,
        color: accentOfAgent('scout'),
      },
    ]);
    expect(r.compactions).toEqual([]);
  });

  it.each([
    ['a detached window', { main: false }],
    ['a page outside the desktop app', { desktop: false }],
  ])('is ignored in %s, as is a background job', async (_name, where) => {
    const r = rig(where);
    await r.prompt(PROMPT);
    await r.background({ task_id: 'bg-1', system_prompt: 's', user_content: 'u' });
    await settle();
    expect(r.runs).toEqual([]);
    expect(r.streamed).toEqual([]);
    expect(r.results).toEqual([]);
  });

  it('runs a message id that arrives twice once', async () => {
    const r = rig();
    const first = r.prompt(PROMPT);
    const again = r.prompt(PROMPT);
    await vi.waitFor(() => expect(r.runs).toHaveLength(1));
    r.run.resolve(ok('one'));
    await Promise.all([first, again]);
    await r.prompt(PROMPT);
    await settle();
    expect(r.runs).toHaveLength(1);
    expect(r.streamed.filter((p) => p.done)).toHaveLength(1);
  });
});

describe('a background job', () => {
  it.each([
    [
      'a successful run posts its text',
      {},
      ok('Filed 3 notes'),
      { result_text: 'Filed 3 notes' },
      'background-ops',
      false,
    ],
    [
      'a run that fails without raising posts its error',
      {},
      { success: false, result_text: '', error: 'turn timed out', compaction_pending: false },
      { error: 'turn timed out' },
      'background-ops',
      false,
    ],
    [
      'a failure without a reason is still an error, never an empty result',
      {},
      { success: false, result_text: '', error: null, compaction_pending: false },
      { error: 'unknown' },
      'background-ops',
      false,
    ],
    [
      'a run that raises posts the reason',
      {},
      new HostError('launch failed'),
      { error: 'launch failed' },
      'background-ops',
      false,
    ],
    [
      'an ephemeral job runs under its helper',
      { ephemeral: true, helper_id: 'h-pax' },
      ok('x'),
      { result_text: 'x' },
      'h-pax',
      true,
    ],
    [
      'an ephemeral job without a helper runs under its task',
      { ephemeral: true },
      ok('x'),
      { result_text: 'x' },
      'bg-1',
      true,
    ],
    [
      'only the value true is ephemeral',
      { ephemeral: 'yes', helper_id: 'h-pax' },
      ok('x'),
      { result_text: 'x' },
      'background-ops',
      false,
    ],
  ])('%s', async (_name, extra, outcome, posted, key, ephemeral) => {
    const r = rig();
    const done = r.background({
      task_id: 'bg-1',
      system_prompt: 'Tidy the notes.',
      user_content: 'Go',
      connection: { mode: 'local' },
      api_base_url: 'http://127.0.0.1:8420',
      jwt_token: 'tool-bearer',
      ...extra,
    });
    await vi.waitFor(() => expect(r.runs).toHaveLength(1));
    if (outcome instanceof HostError) r.run.reject(outcome);
    else r.run.resolve(outcome);
    await done;
    expect(r.runs[0]).toEqual({
      systemPrompt: 'Tidy the notes.',
      userContent: 'Go',
      messageId: 'bg-1',
      connection: { mode: 'local' },
      helperId: key,
      apiBaseUrl: 'http://127.0.0.1:8420',
      jwtToken: 'tool-bearer',
      ...(ephemeral ? { ephemeral: true } : {}),
    });
    expect(r.results).toEqual([{ task_id: 'bg-1', ...posted }]);
  });

  it('ignores a task while it runs and takes it again once it has ended', async () => {
    const r = rig();
    const job = { task_id: 'bg-1', system_prompt: 's', user_content: 'u' };
    const first = r.background(job);
    await vi.waitFor(() => expect(r.runs).toHaveLength(1));
    await r.background(job);
    r.run.resolve(ok('a'));
    await first;
    r.next();
    const second = r.background(job);
    await vi.waitFor(() => expect(r.runs).toHaveLength(2));
    r.run.resolve(ok('b'));
    await second;
    expect(r.results.map((p) => p.result_text)).toEqual(['a', 'b']);
  });
});
