// The reply events of the tenant stream: a reply begins, grows, ends and is
// filed with its steps; artifacts arrive late; messages of other channels are
// mirrored; a companion is renamed.
import type { Clock } from '../../../lib/clock';
import type { KeyValueStorage } from '../../../lib/page/page-storage';
import type { ChatMessage, ChatState, StatusAck } from '../../../stores/chat-store';
import { noteTexts } from './account-notes';
import type { ChatCloud, EngineHooks } from './chat-engine';
import type { StreamHandlers } from './event-routes';
import { mapAttachments } from './history';
import type { RevealPacer } from './reveal-pacer';
import type { Payload, StreamContext } from './stream-context';

type Raw = Readonly<Record<string, unknown>>;
const record = (value: unknown): Raw =>
  typeof value === 'object' && value !== null && !Array.isArray(value) ? (value as Raw) : {};
const filled = (value: unknown): string | undefined => (typeof value === 'string' && value !== '' ? value : undefined);
const slugOf = (payload: Payload) => filled(payload.helper_name)?.toLowerCase() ?? 'olvy';

/** The engine's state the reply events read and change. */
export interface ReplyState {
  readonly chat: () => ChatState;
  readonly clock: Clock;
  readonly pacer: RevealPacer;
  readonly context: StreamContext;
  readonly cloud: ChatCloud;
  readonly session: KeyValueStorage;
  readonly raise: (name: string, detail?: unknown) => void;
  readonly hooks: EngineHooks;
  readonly replyTexts: Map<string, string>;
  readonly ended: Set<string>;
  readonly localTurns: ReadonlySet<string>;
  readonly conversationIds: Map<string, string>;
  readonly historyLoaded: Set<string>;
  /** Whether the last reply end said more would follow. */
  readonly continuing: { get(): boolean; set(value: boolean): void };
}

/** A finished step as the cloud keeps it in a reply's trail: only the keys that are set. */
export function trailEntry(step: StatusAck): Record<string, unknown> {
  const entry: Record<string, unknown> = { text: step.text, phase: step.phase === 'failed' ? 'failed' : 'complete' };
  if (step.color !== undefined) entry.color = step.color;
  if (step.toolName !== undefined) entry.tool_name = step.toolName;
  if (step.detail !== undefined) entry.detail = step.detail;
  if (step.ok !== undefined) entry.ok = step.ok;
  if (step.durationMs !== undefined) entry.duration_ms = step.durationMs;
  if (step.resultPreview !== undefined) entry.result_preview = step.resultPreview;
  return entry;
}

export function createReplyHandlers(state: ReplyState): Partial<StreamHandlers> {
  const { chat, clock, pacer, context, cloud, hooks, replyTexts, ended, localTurns, conversationIds, historyLoaded } =
    state;
  const companionIds = context.companionCache;
  const nowIso = () => new Date(clock.now()).toISOString();
  const raise = state.raise;
  // Replies a newer reply of the same companion overtook: filed as far as they came, completed by their own end.
  const overtaken = new Set<string>();

  // A reply began while the companion's last one was still coming: the last one
  // stays in the feed as far as it came, and is not replaced by the new one.
  function keepUnfinished(slug: string, next: string | undefined) {
    const earlier = chat().pendingMessageIds[slug];
    const text = replyTexts.get(slug) ?? '';
    if (!earlier || earlier === next || ended.has(slug) || text === '') return;
    pacer.resetReveal(slug);
    overtaken.add(earlier);
    chat().addMessage(slug, { id: earlier, role: 'assistant', content: text, timestamp: nowIso(), agentSlug: slug });
  }

  return {
    message_start: (payload) => {
      const slug = slugOf(payload);
      if (localTurns.has(slug)) return;
      keepUnfinished(slug, filled(payload.message_id));
      ended.delete(slug);
      pacer.flushReveal(slug);
      replyTexts.set(slug, '');
      if (!state.continuing.get()) chat().setThinkingAgent(slug);
      chat().setAgentActive(slug);
      const messageId = filled(payload.message_id);
      if (messageId) chat().setPendingMessageId(messageId, slug);
    },

    message_delta: (payload) => {
      const slug = slugOf(payload);
      if (localTurns.has(slug) || ended.has(slug)) return;
      if (
        slug === 'olvy' &&
        state.session.get('olvy_pending_greeting') === '1' &&
        state.session.get('olvy_greeting_started') !== '1'
      ) {
        state.session.set('olvy_greeting_started', '1');
        raise('olvy-first-greeting-start');
      }
      const text = (replyTexts.get(slug) ?? '') + (typeof payload.delta === 'string' ? payload.delta : '');
      replyTexts.set(slug, text);
      pacer.setRevealTarget(text, slug);
    },

    message_end: (payload) => {
      const slug = slugOf(payload);
      if (localTurns.has(slug)) return;
      const messageId = filled(payload.message_id);
      if (messageId && overtaken.delete(messageId)) {
        // Its place in the feed is kept; only its text is made whole. The reply now coming is left alone.
        const whole = filled(payload.full_text);
        if (whole) chat().patchMessage(slug, messageId, { content: whole });
        return;
      }
      const content = filled(payload.full_text) ?? replyTexts.get(slug) ?? '';
      const artifacts = Array.isArray(payload.artifacts) ? payload.artifacts.map(record) : undefined;
      const reply: ChatMessage = {
        id: messageId ?? `assistant-${clock.now()}`,
        role: 'assistant',
        content,
        timestamp: nowIso(),
        agentSlug: slug,
        ...(filled(payload.channel) ? { channel: filled(payload.channel) } : {}),
        ...(artifacts ? { artifacts } : {}),
      };
      if (slug === 'olvy' && state.session.get('olvy_pending_greeting') !== null) {
        state.session.remove('olvy_pending_greeting');
        raise('olvy-first-greeting-done', { text: content });
      }
      const goesOn = payload.continuing === true;
      state.continuing.set(goesOn);
      replyTexts.delete(slug);
      if (!goesOn) ended.add(slug);
      const file = () => {
        const noted = chat().statusAcks.filter(
          (a) => a.agentSlug === slug && !(a.approval !== undefined && a.approval.resolved !== true),
        );
        chat().finalizeMessage(slug, reply);
        if (!goesOn) chat().setAgentIdle(slug);
        if (slug === 'olvy') chat().removeStatusAck('config-active');
        // Only the steps filed with this reply: a finished earlier task went to its own turn.
        const filed = new Set(
          chat()
            .messages[slug]?.find((m) => m.id === reply.id)
            ?.toolTrail?.map((a) => a.id),
        );
        const trail = noted.filter((step) => filed.has(step.id));
        if (messageId && trail.length > 0) cloud.saveToolTrail(messageId, trail.map(trailEntry)).catch(() => {});
      };
      if (goesOn) {
        pacer.flushReveal(slug);
        file();
      } else {
        pacer.finishReveal(content, slug, file);
      }
      context.invalidate(['user', 'usage']);
    },

    message_artifacts: (payload) => {
      const messageId = filled(payload.message_id);
      if (messageId && Array.isArray(payload.artifacts))
        chat().appendArtifacts(messageId, payload.artifacts.map(record));
    },

    mirror_inbound: (payload) => {
      const slug = slugOf(payload);
      const attachments = mapAttachments(record(payload.extra_data).attachments);
      chat().addMessage(slug, {
        id: `mirror-${clock.now()}`,
        role: 'user',
        content: typeof payload.content === 'string' ? payload.content : '',
        timestamp: nowIso(),
        agentSlug: slug,
        channel: filled(payload.channel) ?? 'telegram',
        ...(attachments ? { attachments } : {}),
      });
    },

    mirror_outbound: (payload) => {
      const slug = slugOf(payload);
      chat().addMessage(slug, {
        id: `mirror-out-${filled(payload.message_id) ?? clock.now()}`,
        role: 'assistant',
        content: typeof payload.content === 'string' ? payload.content : '',
        timestamp: nowIso(),
        agentSlug: slug,
        channel: filled(payload.channel) ?? 'telegram',
      });
    },

    companion_updated: (payload) => {
      companionIds.clear();
      context.raise('config-changed', { type: 'companion_updated', ...payload });
      const name = filled(payload.name);
      const color = filled(payload.color);
      if (name || color) hooks.registerTheme(payload);
      const oldName = filled(payload.old_name);
      if (oldName && name && oldName.toLowerCase() !== name.toLowerCase()) {
        const [from, to] = [oldName.toLowerCase(), name.toLowerCase()];
        chat().renameAgent(from, to);
        const conversationId = conversationIds.get(from);
        if (conversationId) {
          conversationIds.set(to, conversationId);
          conversationIds.delete(from);
        }
        if (historyLoaded.delete(from)) historyLoaded.add(to);
      }
      const id = filled(payload.companion_id) ?? filled(payload.id);
      context.invalidate(['helpers']);
      context.invalidate(['helper', id]);
      context.invalidate(['helper-prompt', id]);
      if (context.modes.inferenceMode === 'claude_code') {
        for (const note of noteTexts.companion_updated(payload)) context.notes.queue(note.text, note.to);
      }
    },
  };
}
