// A companion's turn run on the user's own Claude Code tool: the user's
// message is stored in the cloud's conversation, the tool's text is shown as
// it streams, cut into messages at pauses and at the companion's own tool
// calls, and every finished message is stored in the cloud as well.
import type { Clock, TimerHandle } from '../../../lib/clock';
import type { runPrompt } from '../../../lib/native';
import type { Unlisten } from '../../../lib/native/bridge';
import type { ChatState } from '../../../stores/chat-store';
import type { AccountNotes } from './account-notes';
import type { LocalTurn } from './chat-engine';
import type { RevealPacer } from './reveal-pacer';
import type { SessionStartData, SessionUpkeep } from './session-upkeep';

export const TURN_CONTEXT_TIMEOUT_MS = 6_000;
/** A pause this long in the stream ends a message. */
export const PAUSE_MS = 800;
/** The first message is stored once its reveal has caught up, or after this long. */
export const REVEAL_WAIT_MS = 1_500;
export const VOLATILE_CONTEXT_KEYS: ReadonlySet<string> = new Set([
  'current_time',
  'dispatch_results',
  'knowledge_results',
  'relevant_history',
  'recent_actions',
  'active_context',
]);
export const SESSION_INIT_ERROR = '[error] Failed to initialize companion session: ';
export const LOCAL_FAILURE = '[error] Local inference failed: ';
export const UNSAVED_MESSAGE = "[error] Your message wasn't saved to the conversation: ";
/** The companion's own tools; a call of one ends the message before it. */
export const OWN_TOOL_PREFIX = 'mcp__';

export interface LocalCloud {
  persist(body: Record<string, unknown>): Promise<unknown>;
  turnContext(companionId: string, text: string): Promise<unknown>;
  stream(conversationId: string, body: Record<string, unknown>): Promise<unknown>;
  backgroundResult(body: Record<string, unknown>): Promise<unknown>;
}

type Listen = (callback: (payload: unknown) => void) => Promise<Unlisten>;

export interface LocalNative {
  readonly runPrompt: typeof runPrompt;
  listenForTokens: Listen;
  listenForToolBoundary: Listen;
  listenForAuthError: Listen;
}

export interface LocalTurnDeps {
  readonly chat: () => ChatState;
  readonly clock: Clock;
  readonly pacer: RevealPacer;
  readonly cloud: LocalCloud;
  readonly native: LocalNative;
  readonly upkeep: Pick<SessionUpkeep, 'sessionData' | 'compactionCheck'>;
  readonly notes: AccountNotes;
  /** Slugs with a direct local turn under way; the engine's reply events leave them alone. */
  readonly localTurns: Set<string>;
  readonly timeZone: () => string;
  readonly random: () => number;
  readonly log: Pick<Console, 'log' | 'warn' | 'error'>;
}

type Raw = Readonly<Record<string, unknown>>;
export const record = (value: unknown): Raw =>
  typeof value === 'object' && value !== null && !Array.isArray(value) ? (value as Raw) : {};
export const filled = (value: unknown): string | undefined =>
  typeof value === 'string' && value !== '' ? value : undefined;
export const errorText = (error: unknown) => (error instanceof Error ? error.message : String(error));
export const textOf = (value: unknown): string => (typeof value === 'string' ? value : '');

/** "byo-", the time, "-" and six base-36 characters. */
export function runMessageId(now: number, random: () => number): string {
  return `byo-${now}-${random().toString(36).slice(2, 8).padEnd(6, '0')}`;
}

/** The tool's readiness word, only as a word of its own at the very end. */
const TRAILING_READY = /(^|\s)READY$/;
export const withoutReady = (text: string) => text.trim().replace(TRAILING_READY, '').trim();

export const helperName = (slug: string) => `${slug.charAt(0).toUpperCase()}${slug.slice(1)}`;

/** The account-update notes in front of the volatile context. */
export function withNotes(notes: readonly string[], volatile: string | undefined): string | undefined {
  if (notes.length === 0) return volatile;
  const block = ['[Account update]', ...notes].join('\n');
  return volatile ? `${block}\n\n${volatile}` : block;
}

export function currentTimeLine(now: number, timeZone: string): string {
  const written = new Date(now).toLocaleString('en-US', {
    weekday: 'long',
    year: 'numeric',
    month: 'long',
    day: 'numeric',
    hour: 'numeric',
    minute: '2-digit',
    timeZone,
  });
  return `[Current time: ${written} (${timeZone})]`;
}

interface TurnContext {
  readonly static?: string;
  readonly volatile?: string;
}

const joined = (parts: readonly string[]) => (parts.length > 0 ? parts.join('\n\n') : undefined);

export function createDirectTurns(deps: LocalTurnDeps): (turn: LocalTurn) => Promise<void> {
  const { chat, clock, pacer, cloud, native, upkeep, log } = deps;
  const nowIso = () => new Date(clock.now()).toISOString();
  const drawId = () => runMessageId(clock.now(), deps.random);
  const addError = (slug: string, content: string) =>
    chat().addMessage(slug, {
      id: `error-${clock.now()}`,
      role: 'assistant',
      content,
      timestamp: nowIso(),
      agentSlug: slug,
    });

  function answerWithin<T>(pending: Promise<T>, ms: number): Promise<T> {
    return new Promise<T>((resolve, reject) => {
      const timer = clock.setTimeout(() => reject(new Error('turn-context timeout')), ms);
      pending.then(
        (value) => {
          clock.clearTimeout(timer);
          resolve(value);
        },
        (error: unknown) => {
          clock.clearTimeout(timer);
          reject(error instanceof Error ? error : new Error(String(error)));
        },
      );
    });
  }

  async function turnContext(companionId: string, text: string): Promise<TurnContext> {
    let context: TurnContext;
    try {
      const answer = record(await answerWithin(cloud.turnContext(companionId, text), TURN_CONTEXT_TIMEOUT_MS));
      const statics: string[] = [];
      const volatiles: string[] = [];
      for (const [key, value] of Object.entries(answer)) {
        if (typeof value !== 'string' || value === '') continue;
        (VOLATILE_CONTEXT_KEYS.has(key) ? volatiles : statics).push(value);
      }
      context = { static: joined(statics), volatile: joined(volatiles) };
    } catch {
      context = { volatile: currentTimeLine(clock.now(), deps.timeZone()) };
    }
    return { ...context, volatile: withNotes(deps.notes.take(companionId), context.volatile) };
  }

  return async function direct(turn: LocalTurn) {
    const { text, slug, conversationId, companionId } = turn;
    const extra = turn.extraData ? { extra_data: turn.extraData } : {};
    const name = helperName(slug);
    const runId = drawId();
    let segmentId = runId;

    // Replies are stored after the user's message, whose failure the user is told about.
    let stored: Promise<unknown> = cloud
      .persist({
        conversation_id: conversationId,
        helper_id: companionId,
        helper_name: name,
        user_content: text,
        assistant_response: '',
        message_id: runId,
        ...extra,
      })
      .catch((error: unknown) => addError(slug, `${UNSAVED_MESSAGE}${errorText(error)}`));

    let start: SessionStartData;
    try {
      start = await upkeep.sessionData(companionId);
    } catch (error) {
      log.error('[byo-sub] session-init failed:', error);
      addError(slug, `${SESSION_INIT_ERROR}${errorText(error)}`);
      // The send showed the companion thinking; no turn follows.
      if (chat().thinkingAgent === slug) chat().setThinkingAgent(null);
      return;
    }

    deps.localTurns.add(slug);
    chat().setAgentActive(slug);
    chat().setThinkingAgent(slug);

    let buffer = '';
    let toolFlag = false;
    let authError: string | null = null;
    let finished = false;
    let committed = 0;
    let boundaries = 0;
    let pauseTimer: TimerHandle | null = null;
    let pausedOnce = false;
    let releaseFirstPause = () => {};
    const firstPause = new Promise<void>((resolve) => (releaseFirstPause = resolve));
    // Segment changes in order: a commit at a tool call names the next segment only once the cloud answers.
    let segments: Promise<void> = Promise.resolve();
    const stops: Unlisten[] = [];

    const stopPause = () => {
      if (pauseTimer !== null) clock.clearTimeout(pauseTimer);
      pauseTimer = null;
    };

    /** A finished segment of the reply, shown under its own id. */
    const show = (id: string, content: string) =>
      chat().finalizeMessage(slug, {
        id,
        role: 'assistant',
        content,
        timestamp: nowIso(),
        agentSlug: slug,
        channel: 'web',
      });

    function persistReply(id: string, content: string, final: boolean) {
      stored = stored
        .then(() =>
          cloud.persist({
            conversation_id: conversationId,
            helper_id: companionId,
            helper_name: name,
            user_content: '',
            assistant_response: content,
            message_id: id,
            ...(final ? {} : { continuing: true }),
            ...extra,
          }),
        )
        .catch((error: unknown) => log.warn('[byo-sub] persist failed:', error));
    }

    function commit(final: boolean) {
      const content = withoutReady(buffer);
      if (content === '') return;
      committed++;
      buffer = '';
      pacer.resetReveal(slug);
      chat().setStreamingText(null, slug);
      segments = segments.then(() => {
        const id = segmentId;
        show(id, content);
        persistReply(id, content, final);
        segmentId = drawId();
      });
    }

    function finish() {
      if (finished) return;
      finished = true;
      commit(true);
      if (committed === 0) chat().setStreamingText(null, slug);
    }

    function onPause() {
      pauseTimer = null;
      if (toolFlag || buffer.trim() === '') return;
      if (!pausedOnce) {
        pausedOnce = true;
        releaseFirstPause();
      } else if (!finished) {
        commit(false);
      }
    }

    function onToken(payload: unknown) {
      const event = record(payload);
      if (event.message_id !== runId || authError !== null || finished) return;
      chat().removeStatusAck('config-active');
      buffer = `${buffer}${textOf(event.token)}`.replace(/\s+READY$/, '');
      if (buffer.trim() === '') return;
      pacer.setRevealTarget(buffer, slug);
      toolFlag = false;
      stopPause();
      pauseTimer = clock.setTimeout(onPause, PAUSE_MS);
    }

    function onToolBoundary(payload: unknown) {
      const event = record(payload);
      if (event.message_id !== runId || authError !== null) return;
      const tool = textOf(event.tool_name);
      boundaries++;
      log.log(
        `[byo-debug] TOOL BOUNDARY #${boundaries}: tool=${tool} mid=${String(event.message_id)} rustMid=${runId} accum=${buffer.length}chars`,
      );
      if (!tool.startsWith(OWN_TOOL_PREFIX)) return;
      toolFlag = true;
      stopPause();
      const content = buffer.trim();
      buffer = '';
      if (content !== '' && conversationId) {
        segments = segments.then(async () => {
          const id = segmentId;
          pacer.flushReveal(slug);
          show(id, content);
          let next: string | undefined;
          try {
            next = filled(
              record(await cloud.stream(conversationId, { message_id: id, commit: true, text: content }))
                .new_message_id,
            );
          } catch {
            // A fresh id below.
          }
          segmentId = next ?? drawId();
        });
      }
      chat().setThinkingAgent(slug);
    }

    function onAuthError(payload: unknown) {
      const event = record(payload);
      if (event.message_id !== runId) return;
      authError = typeof event.error === 'string' ? event.error : 'unknown';
      chat().setByoAuthError(slug, runId, authError);
      pacer.resetReveal(slug);
      chat().setStreamingText(null, slug);
      chat().setThinkingAgent(null);
      stopPause();
      if (conversationId)
        void cloud.stream(conversationId, { message_id: runId, done: true, full_text: '' }).catch(() => {});
    }

    function revealed(): Promise<void> {
      return new Promise<void>((resolve) => {
        const timer = clock.setTimeout(resolve, REVEAL_WAIT_MS);
        pacer.finishReveal(withoutReady(buffer), slug, () => {
          clock.clearTimeout(timer);
          resolve();
        });
      });
    }

    try {
      stops.push(await native.listenForAuthError(onAuthError));
      stops.push(await native.listenForTokens(onToken));
      stops.push(await native.listenForToolBoundary(onToolBoundary));
      const context = await turnContext(companionId, text);
      const run = native.runPrompt(
        start.system_prompt,
        text,
        runId,
        start.connection,
        companionId,
        context.static,
        start.api_base_url,
        start.jwt_token,
        conversationId,
        undefined,
        context.volatile,
      );
      await Promise.race([firstPause, run.then(noop, noop)]);
      if (authError === null) {
        await revealed();
        commit(false);
      }
      const result = await run;
      void upkeep.compactionCheck(
        result.compaction_pending,
        companionId,
        conversationId,
        start.api_base_url,
        start.jwt_token,
      );
      if (authError === null) {
        if (result.success) finish();
        else if (!finished) addError(slug, `[Claude Code error: ${result.error ?? 'unknown'}]`);
      }
    } catch (error) {
      log.error('[byo-sub] direct send failed:', error);
      addError(slug, `${LOCAL_FAILURE}${errorText(error)}`);
    } finally {
      for (const stop of stops) stop();
      stopPause();
      deps.localTurns.delete(slug);
      if (chat().thinkingAgent === slug) chat().setThinkingAgent(null);
      chat().setAgentIdle(slug);
      if (slug === 'olvy') chat().removeStatusAck('config-active');
    }
    // The turn is over; a segment waiting for the cloud to name it is stored when it answers.
    await segments;
    await stored;
  };
}

const noop = () => {};
