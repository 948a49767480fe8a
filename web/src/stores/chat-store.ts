// The chat state of one window: what is shown of every conversation with the
// companions, the live work steps, and the state of the tenant event stream.
// Views compare by identity, so every change replaces the collection it
// touches, and a change that changes nothing leaves the state as it was and
// notifies nobody.
import { create } from 'zustand';
import { systemClock, type Clock } from '../lib/clock';
import { onSessionEnd } from '../lib/session-end';
import { dedupeArtifacts, dropShownArtifacts, fileIntoTheirTurns, mergeTrail, sameItems } from './chat-artifacts';
import {
  frozen,
  isPendingApproval,
  isReply,
  type ByoAuthError,
  type ChatArtifact,
  type ChatMessage,
  type StatusAck,
  type WsStatus,
} from './chat-types';

export * from './chat-types';
export { artifactKey, dedupeArtifacts, dropShownArtifacts, mergeTrail } from './chat-artifacts';

type SlugMap<T> = Readonly<Record<string, T>>;

export interface ChatData {
  messages: SlugMap<readonly ChatMessage[]>;
  streamingTexts: SlugMap<string>;
  pendingMessageIds: SlugMap<string>;
  thinkingAgent: string | null;
  wsStatus: WsStatus;
  statusAcks: readonly StatusAck[];
  activeAgents: ReadonlySet<string>;
  /** "<from id>:<to id>", companion ids */
  activeDispatchPairs: ReadonlySet<string>;
  pendingArtifacts: SlugMap<readonly ChatArtifact[]>;
  byoAuthError: ByoAuthError | null;
  /** Opacity of the last revealed character; written by the reveal pacer without notifying. */
  _leadingCharOpacity?: number;
}

export interface ChatActions {
  addMessage(slug: string, message: ChatMessage): void;
  finalizeMessage(slug: string, message: ChatMessage): void;
  setStreamingText(text: string | null, slug: string): void;
  setPendingMessageId(messageId: string | null, slug: string | null | undefined): void;
  setThinkingAgent(slug: string | null): void;
  setWsStatus(status: WsStatus): void;
  setAgentActive(slug: string): void;
  setAgentIdle(slug: string): void;
  addDispatchPair(fromId: string, toId: string): void;
  removeDispatchPairsFor(companionId: string): void;
  setPendingArtifact(slug: string, artifact: ChatArtifact): void;
  addStatusAck(ack: StatusAck): void;
  removeStatusAck(id: string): void;
  clearStatusAcks(slug?: string): void;
  freezeLingeringAcks(slug: string): void;
  resolveApprovalAck(approvalId: string, result: 'approved' | 'denied'): void;
  renameAgent(oldSlug: string, newSlug: string): void;
  /** Adds artifacts announced after their message was filed, wherever it is. */
  appendArtifacts(messageId: string, artifacts: readonly ChatArtifact[]): void;
  /** Changes the content, phase or artifacts of one message already in the slug's list. */
  patchMessage(slug: string, messageId: string, fields: MessagePatch): void;
  setByoAuthError(slug: string, messageId: string, error: string): void;
  clearByoAuthError(): void;
  reset(): void;
}

export type MessagePatch = Partial<Pick<ChatMessage, 'content' | 'statusPhase' | 'artifacts'>>;

export type ChatState = ChatData & ChatActions;

export const initialChatData = (): ChatData => ({
  messages: {},
  streamingTexts: {},
  pendingMessageIds: {},
  thinkingAgent: null,
  wsStatus: 'disconnected',
  statusAcks: [],
  activeAgents: new Set(),
  activeDispatchPairs: new Set(),
  pendingArtifacts: {},
  byoAuthError: null,
});

function withoutKey<T>(map: SlugMap<T>, key: string): SlugMap<T> {
  if (!(key in map)) return map;
  const next = { ...map };
  delete next[key];
  return next;
}

function withKey<T>(map: SlugMap<T>, key: string, value: T): SlugMap<T> {
  return map[key] === value && key in map ? map : { ...map, [key]: value };
}

function filtered<T>(list: readonly T[], keep: (item: T) => boolean): readonly T[] {
  const next = list.filter(keep);
  return next.length === list.length ? list : next;
}

/** Only the fields whose value changed; null when none did. */
function changes(state: ChatData, next: Partial<ChatData>): Partial<ChatData> | null {
  const changed: Partial<ChatData> = {};
  let any = false;
  for (const key of Object.keys(next) as Array<keyof ChatData>) {
    if (!Object.is(state[key], next[key])) {
      (changed as Record<string, unknown>)[key] = next[key];
      any = true;
    }
  }
  return any ? changed : null;
}

/** Where the store reads the time; tests put a manual clock here. */
export const chatClock: { current: Clock } = { current: systemClock };

export const useChatStore = create<ChatState>()((setState) => {
  // Applies only real changes, so an operation that changes nothing notifies nobody.
  const update = (change: (state: ChatState) => Partial<ChatData>) =>
    setState((state) => changes(state, change(state)) ?? state);

  return {
    ...initialChatData(),

    addMessage: (slug, message) =>
      update((state) => {
        const list = state.messages[slug] ?? [];
        if (list.some((m) => m.id === message.id)) return {};
        const pending = state.pendingArtifacts[slug] ?? [];
        if (isReply(message) && pending.length > 0) {
          const artifacts = dedupeArtifacts(dropShownArtifacts(list, [...(message.artifacts ?? []), ...pending]));
          return {
            messages: withKey(state.messages, slug, [...list, { ...message, artifacts }]),
            pendingArtifacts: withoutKey(state.pendingArtifacts, slug),
          };
        }
        return { messages: withKey(state.messages, slug, [...list, message]) };
      }),

    finalizeMessage: (slug, message) =>
      update((state) => {
        const reply = isReply(message);
        const mine = (ack: StatusAck) => ack.agentSlug === slug;
        const waiting = reply ? state.statusAcks.filter((a) => mine(a) && !isPendingApproval(a)).map(frozen) : [];
        // Steps of a task an earlier turn delegated go to that turn, not to this reply.
        const { list, rest: lingering } = fileIntoTheirTurns(state.messages[slug] ?? [], waiting);
        const pending = state.pendingArtifacts[slug] ?? [];

        let final: ChatMessage = message;
        const trail = mergeTrail(message.toolTrail, lingering);
        if (trail && trail !== message.toolTrail) final = { ...final, toolTrail: trail };
        const others = list.filter((m) => m.id !== message.id);
        const artifacts = dedupeArtifacts([
          ...dropShownArtifacts(others, message.artifacts ?? []),
          ...(reply ? dropShownArtifacts(others, pending) : []),
        ]);
        if (artifacts.length > 0 || message.artifacts !== undefined || (reply && pending.length > 0)) {
          final = { ...final, artifacts: sameItems(artifacts, message.artifacts) ? message.artifacts : artifacts };
        }
        const decorated = final !== message;

        let nextList: readonly ChatMessage[] = list;
        const at = list.findIndex((m) => m.id === message.id);
        if (at >= 0) {
          const old = list[at]!;
          const toolTrail = mergeTrail(old.toolTrail, final.toolTrail);
          const keptArtifacts = final.artifacts ?? old.artifacts;
          const same =
            old.content === final.content &&
            (sameItems(keptArtifacts, old.artifacts) || keptArtifacts === old.artifacts) &&
            toolTrail === old.toolTrail;
          if (!same) {
            const updated: ChatMessage = { ...old, content: final.content, artifacts: keptArtifacts, toolTrail };
            nextList = list.map((m, i) => (i === at ? updated : m));
          }
        } else {
          const last = list.at(-1);
          const repeated =
            last !== undefined && isReply(last) && final.content !== '' && last.content === final.content;
          if (!(repeated && final.channel !== 'status')) nextList = [...list, final];
        }

        return {
          messages:
            nextList === (state.messages[slug] ?? []) ? state.messages : { ...state.messages, [slug]: nextList },
          streamingTexts: withoutKey(state.streamingTexts, slug),
          pendingMessageIds: withoutKey(state.pendingMessageIds, slug),
          thinkingAgent: state.thinkingAgent === slug ? null : state.thinkingAgent,
          statusAcks: reply ? filtered(state.statusAcks, (a) => !mine(a) || isPendingApproval(a)) : state.statusAcks,
          pendingArtifacts: decorated ? withoutKey(state.pendingArtifacts, slug) : state.pendingArtifacts,
        };
      }),

    setStreamingText: (text, slug) =>
      update((state) =>
        text === null
          ? {
              streamingTexts: withoutKey(state.streamingTexts, slug),
              pendingMessageIds: withoutKey(state.pendingMessageIds, slug),
              thinkingAgent: null,
            }
          : { streamingTexts: withKey(state.streamingTexts, slug, text), thinkingAgent: null },
      ),

    setPendingMessageId: (messageId, slug) =>
      update((state) => {
        if (!slug) return {};
        return {
          pendingMessageIds:
            messageId === null
              ? withoutKey(state.pendingMessageIds, slug)
              : withKey(state.pendingMessageIds, slug, messageId),
        };
      }),

    setThinkingAgent: (slug) => update(() => ({ thinkingAgent: slug })),
    setWsStatus: (status) => update(() => ({ wsStatus: status })),

    setAgentActive: (slug) =>
      update((state) => (state.activeAgents.has(slug) ? {} : { activeAgents: new Set([...state.activeAgents, slug]) })),
    setAgentIdle: (slug) =>
      update((state) => {
        if (!state.activeAgents.has(slug)) return {};
        const next = new Set(state.activeAgents);
        next.delete(slug);
        return { activeAgents: next };
      }),

    addDispatchPair: (fromId, toId) =>
      update((state) => {
        const pair = `${fromId}:${toId}`;
        return state.activeDispatchPairs.has(pair)
          ? {}
          : { activeDispatchPairs: new Set([...state.activeDispatchPairs, pair]) };
      }),
    removeDispatchPairsFor: (companionId) =>
      update((state) => {
        const involves = (pair: string) => {
          const colon = pair.indexOf(':');
          return pair.slice(0, colon) === companionId || pair.slice(colon + 1) === companionId;
        };
        const kept = [...state.activeDispatchPairs].filter((pair) => !involves(pair));
        return kept.length === state.activeDispatchPairs.size ? {} : { activeDispatchPairs: new Set(kept) };
      }),

    setPendingArtifact: (slug, artifact) =>
      update((state) => ({
        pendingArtifacts: { ...state.pendingArtifacts, [slug]: [...(state.pendingArtifacts[slug] ?? []), artifact] },
      })),

    addStatusAck: (ack) =>
      update((state) => ({ statusAcks: [...state.statusAcks.filter((a) => a.id !== ack.id), ack] })),
    removeStatusAck: (id) => update((state) => ({ statusAcks: filtered(state.statusAcks, (a) => a.id !== id) })),
    clearStatusAcks: (slug) =>
      update((state) => ({
        statusAcks: filtered(state.statusAcks, (a) => slug !== undefined && a.agentSlug !== slug),
      })),

    freezeLingeringAcks: (slug) =>
      update((state) => {
        const mine = state.statusAcks.filter((a) => a.agentSlug === slug);
        if (mine.some(isPendingApproval)) return {};
        const plain = mine.filter((a) => a.approval === undefined);
        if (plain.length === 0) return {};
        const statusAcks = state.statusAcks.filter((a) => a.agentSlug !== slug || a.approval !== undefined);
        const { list, rest } = fileIntoTheirTurns(state.messages[slug] ?? [], plain.map(frozen));
        const moved = list === (state.messages[slug] ?? []) ? {} : { messages: { ...state.messages, [slug]: list } };
        const at = list.findLastIndex(isReply);
        if (at < 0) return { statusAcks, ...moved };
        const reply = list[at]!;
        const filed = new Set((reply.toolTrail ?? []).map((a) => a.id));
        const added = rest.filter((a) => !filed.has(a.id));
        if (added.length === 0) return { statusAcks, ...moved };
        const updated = { ...reply, toolTrail: [...(reply.toolTrail ?? []), ...added] };
        return { statusAcks, messages: { ...state.messages, [slug]: list.map((m, i) => (i === at ? updated : m)) } };
      }),

    resolveApprovalAck: (approvalId, result) =>
      update((state) => {
        const step = state.statusAcks.find((a) => a.approval?.approvalId === approvalId);
        if (!step?.approval) return {};
        const statusAcks = state.statusAcks.filter((a) => a.approval?.approvalId !== approvalId);
        if (result !== 'approved') return { statusAcks };
        const slug = step.agentSlug;
        const id = `approval-done-${approvalId}`;
        const list = state.messages[slug] ?? [];
        if (list.some((m) => m.id === id)) return { statusAcks };
        const line: ChatMessage = {
          id,
          role: 'assistant',
          content: step.approval.doneText,
          timestamp: new Date(chatClock.current.now()).toISOString(),
          agentSlug: slug,
          channel: 'status',
          statusPhase: 'complete',
        };
        return { statusAcks, messages: { ...state.messages, [slug]: [...list, line] } };
      }),

    renameAgent: (oldSlug, newSlug) =>
      update((state) => {
        const moving = state.messages[oldSlug];
        if (oldSlug === newSlug || !moving || moving.length === 0) return {};
        // Messages already filed under the new slug are kept after the moved ones.
        const movedIds = new Set(moving.map((m) => m.id));
        const kept = (state.messages[newSlug] ?? []).filter((m) => !movedIds.has(m.id));
        const moveEntry = <T>(map: SlugMap<T>): SlugMap<T> =>
          oldSlug in map ? { ...withoutKey(map, oldSlug), [newSlug]: map[oldSlug]! } : map;
        const renamed = (slug: string) => (slug === oldSlug ? newSlug : slug);
        return {
          messages: {
            ...withoutKey(state.messages, oldSlug),
            [newSlug]: [...moving, ...kept].map((m) => (m.agentSlug === oldSlug ? { ...m, agentSlug: newSlug } : m)),
          },
          streamingTexts: moveEntry(state.streamingTexts),
          pendingMessageIds: moveEntry(state.pendingMessageIds),
          pendingArtifacts: moveEntry(state.pendingArtifacts),
          thinkingAgent: state.thinkingAgent === oldSlug ? newSlug : state.thinkingAgent,
          activeAgents: state.activeAgents.has(oldSlug)
            ? new Set([...state.activeAgents].map(renamed))
            : state.activeAgents,
          statusAcks: state.statusAcks.some((a) => a.agentSlug === oldSlug)
            ? state.statusAcks.map((a) => (a.agentSlug === oldSlug ? { ...a, agentSlug: newSlug } : a))
            : state.statusAcks,
        };
      }),

    appendArtifacts: (messageId, artifacts) =>
      update((state) => {
        for (const [slug, list] of Object.entries(state.messages)) {
          const at = list.findIndex((m) => m.id === messageId);
          if (at < 0) continue;
          const old = list[at]!;
          const merged = dedupeArtifacts([...(old.artifacts ?? []), ...artifacts]);
          if (sameItems(merged, old.artifacts)) return {};
          const updated = { ...old, artifacts: merged };
          return { messages: { ...state.messages, [slug]: list.map((m, i) => (i === at ? updated : m)) } };
        }
        return {};
      }),

    patchMessage: (slug, messageId, fields) =>
      update((state) => {
        const list = state.messages[slug] ?? [];
        const at = list.findIndex((m) => m.id === messageId);
        if (at < 0) return {};
        const old = list[at]!;
        const same = (Object.keys(fields) as Array<keyof MessagePatch>).every((key) =>
          Object.is(old[key], fields[key]),
        );
        if (same) return {};
        const updated = { ...old, ...fields };
        return { messages: { ...state.messages, [slug]: list.map((m, i) => (i === at ? updated : m)) } };
      }),

    setByoAuthError: (slug, messageId, error) =>
      update((state) => {
        const current = state.byoAuthError;
        if (current?.agentSlug === slug && current.messageId === messageId && current.error === error) return {};
        return { byoAuthError: { agentSlug: slug, messageId, error } };
      }),
    clearByoAuthError: () => update(() => ({ byoAuthError: null })),

    reset: () => setState({ ...initialChatData(), _leadingCharOpacity: undefined }),
  };
});

/** Written straight onto the state: the pacer changes it every frame and draws it itself. */
export function setLeadingCharOpacity(opacity: number): void {
  useChatStore.getState()._leadingCharOpacity = opacity;
}

onSessionEnd(() => useChatStore.getState().reset());
