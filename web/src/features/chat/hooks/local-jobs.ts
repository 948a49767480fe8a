// Work the cloud asks the user's own Claude Code tool to do: a companion's
// turn whose text streams back to the cloud, and background jobs whose result
// is posted when they end. Only the main window's engine takes either, so an
// open second window never runs a job twice.
import type { Clock, TimerHandle } from '../../../lib/clock';
import type { ConnectionConfig } from '../../../lib/native';
import type { Unlisten } from '../../../lib/native/bridge';
import type { ChatState } from '../../../stores/chat-store';
import { accentOfAgent } from '../../../stores/orb-themes';
import type { AccountNotes } from './account-notes';
import type { StreamHandlers } from './event-routes';
import {
  errorText,
  filled,
  OWN_TOOL_PREFIX,
  record,
  textOf,
  withNotes,
  type LocalCloud,
  type LocalNative,
} from './local-turn';
import type { SessionUpkeep } from './session-upkeep';
import type { Payload } from './stream-context';

/** Text deltas go to the cloud at most this often. */
export const DELTA_BATCH_MS = 80;
/** The pool key of background jobs that are not ephemeral. */
export const BACKGROUND_KEY = 'background-ops';

export interface LocalJobsDeps {
  readonly chat: () => ChatState;
  readonly clock: Clock;
  readonly cloud: LocalCloud;
  readonly native: LocalNative;
  readonly upkeep: Pick<SessionUpkeep, 'compactionCheck'>;
  readonly notes: AccountNotes;
  readonly isDesktop: boolean;
  readonly isMainWindow: () => boolean;
  readonly log: Pick<Console, 'warn' | 'error'>;
}

function connectionOf(value: unknown): ConnectionConfig | undefined {
  const given = record(value);
  return typeof given.mode === 'string' ? (given as unknown as ConnectionConfig) : undefined;
}

export function createLocalJobs(deps: LocalJobsDeps): Pick<StreamHandlers, 'byo_sub_prompt' | 'byo_sub_background'> {
  const { chat, clock, cloud, native, log } = deps;
  /** Kept for the engine's life: the cloud may send a turn again. */
  const taken = new Set<string>();
  const running = new Set<string>();
  const ours = () => deps.isDesktop && deps.isMainWindow();

  async function cloudTurn(payload: Payload) {
    const messageId = filled(payload.message_id);
    if (!ours() || !messageId || taken.has(messageId)) return;
    taken.add(messageId);
    const helper = filled(payload.helper_name);
    const slug = helper?.toLowerCase() ?? 'olvy';
    const voice = payload.channel === 'voice';
    const ephemeral = payload.ephemeral === true;
    const conversationId = filled(payload.conversation_id);
    const helperId = filled(payload.helper_id);
    const taskId = filled(payload.dispatch_task_id);
    const apiBaseUrl = textOf(payload.api_base_url);
    const jwtToken = textOf(payload.jwt_token);

    let segment = '';
    let pending = '';
    let flushTimer: TimerHandle | null = null;
    let authError: string | null = null;
    // One post at a time, so the cloud reads the deltas, commits and the end in the order they were made.
    let posts: Promise<unknown> = Promise.resolve();
    const post = (body: Record<string, unknown>): Promise<unknown> => {
      const sent = posts.then(() =>
        conversationId ? cloud.stream(conversationId, body) : Promise.reject(new Error('no conversation')),
      );
      posts = sent.catch(() => {});
      return sent;
    };
    const stopFlush = () => {
      if (flushTimer !== null) clock.clearTimeout(flushTimer);
      flushTimer = null;
    };
    const sendPending = () => {
      flushTimer = null;
      if (pending === '') return;
      const delta = pending;
      pending = '';
      post({ message_id: messageId, delta }).catch(() => {});
    };
    /** The deltas held back go out now, ahead of what follows them. */
    const flushNow = () => {
      stopFlush();
      sendPending();
    };

    const onToken = (raw: unknown) => {
      const event = record(raw);
      if (event.message_id !== messageId || authError !== null) return;
      const token = textOf(event.token);
      segment += token;
      pending += token;
      flushTimer ??= clock.setTimeout(sendPending, DELTA_BATCH_MS);
    };
    const onToolBoundary = (raw: unknown) => {
      const event = record(raw);
      if (event.message_id !== messageId || ephemeral || voice || authError !== null) return;
      if (!textOf(event.tool_name).startsWith(OWN_TOOL_PREFIX)) return;
      flushNow();
      const content = segment.trim();
      if (content === '') return;
      segment = '';
      post({ message_id: messageId, commit: true, text: content }).catch(() => {});
    };
    const onAuthError = (raw: unknown) => {
      const event = record(raw);
      if (event.message_id !== messageId) return;
      authError = textOf(event.error) || 'unknown';
      chat().setByoAuthError(slug, messageId, authError);
      if (chat().thinkingAgent === slug) chat().setThinkingAgent(null);
      chat().setAgentIdle(slug);
      flushNow();
      post({ message_id: messageId, done: true, full_text: '' }).catch(() => {});
    };

    const done = (fullText: string) => ({
      message_id: messageId,
      done: true,
      full_text: fullText,
      ...(taskId ? { dispatch_task_id: taskId } : {}),
    });

    const stops: Unlisten[] = [];
    try {
      stops.push(await native.listenForAuthError(onAuthError));
      stops.push(await native.listenForTokens(onToken));
      stops.push(await native.listenForToolBoundary(onToolBoundary));
      const staticGiven = 'turn_context_static' in payload;
      const turnStatic = filled(staticGiven ? payload.turn_context_static : payload.turn_context);
      let turnVolatile = staticGiven ? filled(payload.turn_context_volatile) : undefined;
      if (helperId && !ephemeral) turnVolatile = withNotes(deps.notes.take(helperId), turnVolatile);
      try {
        const result = await native.runPrompt(
          textOf(payload.system_prompt),
          textOf(payload.user_content),
          messageId,
          connectionOf(payload.connection),
          helperId,
          turnStatic,
          apiBaseUrl,
          jwtToken,
          conversationId,
          ephemeral,
          turnVolatile,
        );
        flushNow();
        if (!ephemeral) {
          void deps.upkeep.compactionCheck(result.compaction_pending, helperId, conversationId, apiBaseUrl, jwtToken);
        }
        if (authError === null) {
          const fullText = result.success
            ? segment.trim() || result.result_text
            : `[Claude Code error: ${result.error ?? 'unknown'}]`;
          await post(done(fullText)).catch((error: unknown) => log.warn('[byo-sub] persist failed:', error));
        }
        const parent = filled(payload.parent_helper_name);
        if (ephemeral && parent && helper) {
          chat().removeStatusAck(`bot-${helper}`);
          chat().addStatusAck({
            id: `bot-done-${helper}`,
            agentSlug: parent.toLowerCase(),
            text: `${helper} finished`,
            phase: 'complete',
            timestamp: clock.now(),
            color: accentOfAgent(helper.toLowerCase()),
          });
        }
      } catch (error) {
        log.error('[byo-sub] run_prompt failed:', error);
        flushNow();
        await post(done(`[Error running Claude Code locally: ${errorText(error)}]`)).catch(() => {});
      }
    } catch (error) {
      log.error('[byo-sub] Handler error:', error);
    } finally {
      stopFlush();
      for (const stop of stops) stop();
    }
  }

  async function background(payload: Payload) {
    const taskId = filled(payload.task_id);
    if (!ours() || !taskId || running.has(taskId)) return;
    running.add(taskId);
    try {
      const ephemeral = payload.ephemeral === true;
      let outcome: Record<string, unknown>;
      try {
        const result = await native.runPrompt(
          textOf(payload.system_prompt),
          textOf(payload.user_content),
          taskId,
          connectionOf(payload.connection),
          ephemeral ? (filled(payload.helper_id) ?? taskId) : BACKGROUND_KEY,
          undefined,
          textOf(payload.api_base_url),
          textOf(payload.jwt_token),
          undefined,
          ephemeral,
        );
        // A run that did not succeed is never posted as an empty result.
        outcome = result.success
          ? { task_id: taskId, result_text: result.result_text }
          : { task_id: taskId, error: result.error || 'unknown' };
      } catch (error) {
        await cloud.backgroundResult({ task_id: taskId, error: errorText(error) }).catch(() => {});
        return;
      }
      await cloud.backgroundResult(outcome);
    } catch (error) {
      log.error('[byo-sub-bg] Handler error:', error);
    } finally {
      running.delete(taskId);
    }
  }

  return { byo_sub_prompt: cloudTurn, byo_sub_background: background };
}
