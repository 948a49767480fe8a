// The chat engine of one window: finds each companion's conversation, loads
// its history, sends the user's messages, turns the reply events of the
// tenant stream into a paced reply, and stops a reply on request. It owns the
// window's stream connection.
import type { Clock } from '../../../lib/clock';
import type { KeyValueStorage } from '../../../lib/page/page-storage';
import type { ChatMessage } from '../../../stores/chat-store';
import { CONFIG_REQUEST_EVENT } from '../../../lib/page/config-request';
import { configMessage, type ConfigRequest } from './config-requests';
import type { StreamHandlers } from './event-routes';
import { HISTORY_LIMIT, historyMessage, REFRESH_LIMIT, refreshedReplies, type ApprovalText } from './history';
import type { RevealPacer } from './reveal-pacer';
import { createReplyHandlers } from './reply-events';
import { MODE_CHANGED_EVENT, upkeepHandlers, type SessionUpkeep } from './session-upkeep';
import type { StreamContext } from './stream-context';
import type { TenantConnection } from './tenant-connection';
import { createWorkHandlers } from './work-events';
import { createApprovalHandlers } from './approval-events';
import { createConnectHandlers } from './connect-events';
import { createLocalJobs } from './local-jobs';
import { createDirectTurns, type LocalCloud, type LocalNative } from './local-turn';

export const CONVERSATION_ERROR =
  "[error] Couldn't open a conversation with this companion. Reopening the app usually clears it — if it keeps happening, the console line starting [chat] says which step failed.";
export const BUSY_CAPTION = 'added to the current task';
export const LOCAL_BUSY_CAPTION = "queued — she'll pick it up next";

export interface ChatCloud {
  listCompanions(): Promise<unknown>;
  listConversations(): Promise<unknown>;
  createConversation(fields: Record<string, unknown>): Promise<unknown>;
  listMessages(conversationId: string, query: { limit: number; cross_channel?: boolean }): Promise<unknown>;
  sendMessage(conversationId: string, body: Record<string, unknown>): Promise<unknown>;
  cancel(conversationId: string): Promise<unknown>;
  saveToolTrail(messageId: string, trail: readonly unknown[]): Promise<unknown>;
  getUsage(): Promise<unknown>;
  triggerFirstMessage(fields: Record<string, unknown>): Promise<unknown>;
}

export interface LocalTurn {
  readonly text: string;
  readonly slug: string;
  readonly conversationId: string;
  readonly companionId: string;
  readonly extraData?: { config_source?: string; config_source_label?: string };
}

/** What views of later work fill in; each does nothing until then. */
export interface EngineHooks {
  localTurn(turn: LocalTurn): void | Promise<void>;
  dispatchPulse(slug: string): void;
  focusOrchestrator(slug: string): void;
  /** A companion update that names a colour or a name: the payload as it came. */
  registerTheme(update: Readonly<Record<string, unknown>>): void;
  approvalText?: ApprovalText;
}

export const emptyEngineHooks = (): EngineHooks => ({
  localTurn: () => {},
  dispatchPulse: () => {},
  focusOrchestrator: () => {},
  registerTheme: () => {},
});

export interface ChatEngineDeps {
  readonly cloud: ChatCloud;
  readonly clock: Clock;
  readonly pacer: RevealPacer;
  readonly context: StreamContext;
  /** Opens the window's stream connection with the engine's handlers. */
  readonly connect: (handlers: Partial<StreamHandlers>) => TenantConnection;
  readonly session: KeyValueStorage;
  readonly events: EventTarget;
  /** The page address's query, and a way to drop one of its keys. */
  readonly address: { search(): string; dropQuery(key: string): void };
  readonly userId: () => string | null;
  readonly timeZone: () => string;
  readonly hooks: EngineHooks;
  readonly log: Pick<Console, 'log' | 'warn' | 'error'>;
  /** Local Claude Code sessions of this engine; none in a window that keeps none. */
  readonly upkeep?: SessionUpkeep;
  /** Turns run on the user's own Claude Code tool; with the upkeep, they replace `hooks.localTurn`. */
  readonly local?: LocalInferenceDeps;
}

export interface LocalInferenceDeps {
  readonly cloud: LocalCloud;
  readonly native: LocalNative;
  /** Only the main window takes the work the cloud asks for. */
  readonly isMainWindow: () => boolean;
  readonly random: () => number;
}

export interface SendOptions {
  readonly displayContent?: string;
  readonly configSource?: string;
  readonly configSourceLabel?: string;
  readonly attachmentMeta?: ReadonlyArray<{ id: string; name: string; size: number }>;
  readonly metadata?: Record<string, unknown>;
}

export interface ChatEngine {
  start(): Promise<void>;
  teardown(): void;
  send(text: string, slug: string, files?: readonly string[], options?: SendOptions): Promise<void>;
  switchCompanion(slug: string): Promise<void>;
  cancel(slug: string): Promise<void>;
  refreshHistory(slug: string, since?: number): Promise<void>;
}

type Raw = Readonly<Record<string, unknown>>;
const record = (value: unknown): Raw =>
  typeof value === 'object' && value !== null && !Array.isArray(value) ? (value as Raw) : {};
const filled = (value: unknown): string | undefined => (typeof value === 'string' && value !== '' ? value : undefined);
const errorText = (error: unknown) => (error instanceof Error ? error.message : String(error));

export function createChatEngine(deps: ChatEngineDeps): ChatEngine {
  const { cloud, clock, pacer, context, hooks, log } = deps;
  const chat = () => context.chat();
  const companionIds = context.companionCache;
  const conversationIds = new Map<string, string>();
  let conversationsLoad: Promise<Raw[]> | null = null;
  const resolving = new Map<string, Promise<string | null>>();
  const historyLoaded = new Set<string>();
  const replyTexts = new Map<string, string>();
  const ended = new Set<string>();
  const localTurns = new Set<string>();
  let continuing = false;
  let connection: TenantConnection | null = null;
  const listeners: Array<[string, EventListener]> = [];

  const nowIso = () => new Date(clock.now()).toISOString();
  const raise = (name: string, detail?: unknown) =>
    void deps.events.dispatchEvent(detail === undefined ? new Event(name) : new CustomEvent(name, { detail }));

  async function loadCompanions(force = false) {
    if (companionIds.size > 0 && !force) return;
    try {
      const list = await cloud.listCompanions();
      const found = (Array.isArray(list) ? list : [])
        .map(record)
        .filter((c) => filled(c.id) && typeof c.name === 'string' && c.name.trim() !== '');
      if (found.length === 0) return;
      for (const c of found) companionIds.set((c.name as string).toLowerCase(), c.id as string);
    } catch (error) {
      log.error('[chat] Failed to resolve companion roster:', error);
    }
  }

  // One read of the conversation list per engine, shared by every resolution under way.
  function conversationList(): Promise<Raw[]> {
    conversationsLoad ??= cloud.listConversations().then(
      (list) => (Array.isArray(list) ? list : []).map(record),
      (error: unknown) => {
        conversationsLoad = null;
        throw error;
      },
    );
    return conversationsLoad;
  }

  async function findOrMakeConversation(slug: string): Promise<string | null> {
    try {
      await loadCompanions();
      let companionId = companionIds.get(slug);
      if (!companionId) {
        await loadCompanions(true);
        companionId = companionIds.get(slug);
      }
      if (!companionId) {
        log.warn(`[chat] No companion id for "${slug}" — roster has:`, [...companionIds.keys()]);
        return null;
      }
      const conversations = await conversationList();
      const found = conversations.find(
        (c) => c.status === 'active' && c.channel === 'web' && c.primary_helper_id === companionId,
      );
      if (found && filled(found.id)) {
        conversationIds.set(slug, found.id as string);
        return found.id as string;
      }
      const title = `${slug.charAt(0).toUpperCase()}${slug.slice(1)} Chat`;
      const made = record(await cloud.createConversation({ title, primary_helper_id: companionId }));
      const id = filled(made.id);
      if (!id) throw new Error('the new conversation has no id');
      conversationIds.set(slug, id);
      conversations.push(made);
      return id;
    } catch (error) {
      log.error(`[chat] Failed to get/create conversation for ${slug}:`, error);
      return null;
    }
  }

  // A send during start-up waits for the resolution already under way instead of making a second conversation.
  function resolveConversation(slug: string): Promise<string | null> {
    const cached = conversationIds.get(slug);
    if (cached) return Promise.resolve(cached);
    let pending = resolving.get(slug);
    if (!pending) {
      pending = findOrMakeConversation(slug).finally(() => resolving.delete(slug));
      resolving.set(slug, pending);
    }
    return pending;
  }

  async function loadHistory(slug: string, conversationId: string) {
    if (historyLoaded.has(slug)) return;
    historyLoaded.add(slug);
    try {
      const list = await cloud.listMessages(conversationId, { limit: HISTORY_LIMIT, cross_channel: true });
      for (const raw of Array.isArray(list) ? list : []) {
        const message = historyMessage(raw, slug, hooks.approvalText);
        if (message) chat().addMessage(slug, message);
      }
    } catch (error) {
      historyLoaded.delete(slug);
      log.error(`[chat] Failed to load history for ${slug}:`, error);
    }
  }

  async function switchCompanion(slug: string) {
    const conversationId = await resolveConversation(slug);
    if (conversationId) await loadHistory(slug, conversationId);
  }

  async function knowModes() {
    if (context.modes.billingMode !== null) return;
    try {
      const usage = record(await cloud.getUsage());
      context.modes.billingMode = filled(usage.billing_mode) ?? 'standard';
      context.modes.inferenceMode = filled(usage.inference_mode) ?? 'all_api';
    } catch {
      // Unknown until the next send reads it again; the message goes the cloud way.
    }
  }

  const addError = (slug: string, content: string) =>
    chat().addMessage(slug, {
      id: `error-${clock.now()}`,
      role: 'assistant',
      content,
      timestamp: nowIso(),
      agentSlug: slug,
    });

  async function send(text: string, slug: string, files: readonly string[] = [], options: SendOptions = {}) {
    const state = chat();
    const busy = state.thinkingAgent === slug || state.streamingTexts[slug] !== undefined;
    const queuedCaption = busy
      ? context.modes.inferenceMode === 'claude_code'
        ? LOCAL_BUSY_CAPTION
        : BUSY_CAPTION
      : undefined;
    const message: ChatMessage = {
      id: `user-${clock.now()}`,
      role: 'user',
      content: options.displayContent ?? text,
      timestamp: nowIso(),
      agentSlug: slug,
      channel: 'web',
      ...(options.configSource ? { configSource: options.configSource } : {}),
      ...(options.configSourceLabel ? { configSourceLabel: options.configSourceLabel } : {}),
      ...(options.attachmentMeta && options.attachmentMeta.length > 0 ? { attachments: options.attachmentMeta } : {}),
      ...(queuedCaption ? { queuedCaption } : {}),
    };
    chat().addMessage(slug, message);
    hooks.dispatchPulse(slug);
    if (!busy) chat().setThinkingAgent(slug);

    const conversationId = await resolveConversation(slug);
    if (!conversationId) {
      addError(slug, CONVERSATION_ERROR);
      return;
    }
    if (connection && !connection.connected) connection.connect();
    await loadHistory(slug, conversationId);
    if (!busy) chat().setThinkingAgent(slug);
    await knowModes();

    const companionId = companionIds.get(slug);
    if (context.modes.inferenceMode === 'claude_code' && context.isDesktop && companionId && files.length === 0) {
      const extraData =
        options.configSource || options.configSourceLabel
          ? { config_source: options.configSource, config_source_label: options.configSourceLabel }
          : undefined;
      void localTurn({ text, slug, conversationId, companionId, ...(extraData ? { extraData } : {}) });
      return;
    }
    if (!busy) replyTexts.set(slug, '');
    try {
      await cloud.sendMessage(conversationId, {
        content: text,
        content_type: files.length > 0 ? 'text_with_attachments' : 'text',
        ...(files.length > 0 ? { attachments: files } : {}),
        timezone: deps.timeZone(),
      });
    } catch (error) {
      addError(slug, `[error] Message send failed: ${errorText(error)}`);
    }
  }

  async function cancel(slug: string) {
    if (chat().thinkingAgent === slug) chat().setThinkingAgent(null);
    // The pacer would otherwise show the stopped reply again, and late deltas restart it.
    pacer.resetReveal(slug);
    replyTexts.delete(slug);
    ended.add(slug);
    chat().setStreamingText(null, slug);
    chat().freezeLingeringAcks(slug);
    const conversationId = conversationIds.get(slug);
    if (conversationId) await cloud.cancel(conversationId).catch(() => {});
  }

  async function refreshHistory(slug: string, since?: number) {
    const conversationId = conversationIds.get(slug);
    if (!conversationId) return;
    try {
      const list = await cloud.listMessages(conversationId, { limit: REFRESH_LIMIT });
      for (const message of refreshedReplies(list, slug, chat().messages[slug] ?? [], since)) {
        chat().addMessage(slug, message);
      }
    } catch {
      // The chat keeps what it has.
    }
  }

  const local = deps.local && deps.upkeep ? { ...deps.local, upkeep: deps.upkeep } : null;
  const localTurn = local
    ? createDirectTurns({
        chat,
        clock,
        pacer,
        cloud: local.cloud,
        native: local.native,
        upkeep: local.upkeep,
        notes: context.notes,
        localTurns,
        timeZone: deps.timeZone,
        random: local.random,
        log,
      })
    : hooks.localTurn;
  const localJobs = local
    ? createLocalJobs({
        chat,
        clock,
        cloud: local.cloud,
        native: local.native,
        upkeep: local.upkeep,
        notes: context.notes,
        isDesktop: context.isDesktop,
        isMainWindow: local.isMainWindow,
        log,
      })
    : {};

  const replyHandlers = createReplyHandlers({
    chat,
    clock,
    pacer,
    context,
    cloud,
    session: deps.session,
    raise,
    hooks,
    replyTexts,
    ended,
    localTurns,
    conversationIds,
    historyLoaded,
    continuing: {
      get: () => continuing,
      set: (value: boolean) => void (continuing = value),
    },
  });

  const work = createWorkHandlers({ chat, clock, context, refreshHistory });

  function onConfigRequest(event: Event) {
    const detail = (event as CustomEvent<ConfigRequest>).detail ?? {};
    const request = configMessage(detail);
    if (!request) return;
    void send(request.text, 'olvy', undefined, {
      configSource: request.source,
      configSourceLabel: request.label,
      metadata: { source: request.source, ...detail },
      displayContent: request.display,
    });
    chat().addStatusAck({
      id: 'config-active',
      agentSlug: 'olvy',
      text: request.name ? `Configuring: ${request.name}` : 'Configuring',
      phase: 'executing',
      timestamp: clock.now(),
    });
  }

  function onTopologyChat(event: Event) {
    const detail = record((event as CustomEvent).detail);
    const slug = filled(detail.agentSlug);
    const message = filled(detail.message);
    if (!slug || !message) return;
    void send(message, slug);
    hooks.focusOrchestrator(slug);
    clock.setTimeout(() => raise('olvy-chat-scroll-bottom'), 50);
  }

  function listen(name: string, listener: EventListener) {
    deps.events.addEventListener(name, listener);
    listeners.push([name, listener]);
  }

  async function firstMessageAfterOnboarding() {
    const query = new URLSearchParams(deps.address.search());
    const asked = deps.session.get('olvy_just_onboarded') === 'true' || query.get('from') === 'onboarding';
    if (!asked) return;
    const key = `olvy_first_message_sent_${deps.userId() ?? 'unknown'}`;
    if (context.storage.get(key) !== null) return;
    deps.session.remove('olvy_just_onboarded');
    deps.address.dropQuery('from');
    try {
      await cloud.triggerFirstMessage({ brief: 'world' });
      context.storage.set(key, 'true');
      deps.session.set('olvy_pending_walkthrough', '1');
      raise('olvy-start-walkthrough');
    } catch (error) {
      log.error('[first-message] failed:', error);
    }
  }

  let tornDown = false;

  async function start() {
    tornDown = false;
    listen('olvy-widget-request', onConfigRequest);
    listen(CONFIG_REQUEST_EVENT, onConfigRequest);
    listen('olvy-topology-chat', onTopologyChat);
    const upkeep = deps.upkeep;
    if (upkeep) listen(MODE_CHANGED_EVENT, (event) => void upkeep.modeChanged((event as CustomEvent).detail));
    await loadCompanions();
    // The page went away while the team loaded: no stream for it.
    if (tornDown) return;
    connection ??= deps.connect({
      ...replyHandlers,
      ...work.handlers,
      ...createApprovalHandlers({ chat, clock, context }),
      ...createConnectHandlers({ chat, clock }),
      ...(upkeep ? upkeepHandlers(upkeep) : {}),
      ...localJobs,
    });
    connection.connect();
    const slugs = ['olvy', ...[...companionIds.keys()].filter((slug) => slug !== 'olvy')];
    const loaded = await Promise.all(
      slugs.map(async (slug) => {
        try {
          await switchCompanion(slug);
          return historyLoaded.has(slug);
        } catch (error) {
          log.error(`[chat] bootstrap: failed to load ${slug}:`, error);
          return false;
        }
      }),
    );
    log.log(`[chat] bootstrap: loaded history for ${loaded.filter(Boolean).length} companions`);
    await firstMessageAfterOnboarding();
    if (context.isDesktop) void upkeep?.warmUp();
  }

  function teardown() {
    tornDown = true;
    for (const [name, listener] of listeners.splice(0)) deps.events.removeEventListener(name, listener);
    connection?.close();
    work.stop();
    pacer.resetAll();
  }

  return { start, teardown, send, switchCompanion, cancel, refreshHistory };
}
