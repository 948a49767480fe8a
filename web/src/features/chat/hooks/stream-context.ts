// What the handlers of the tenant stream reach: the chat store, the query
// cache, page events and storage, the engine's modes, notes and companion
// cache, and the hooks through which other views act on an event.
import type { KeyValueStorage } from '../../../lib/page/page-storage';
import type { ChatState } from '../../../stores/chat-store';
import type { AccountNotes } from './account-notes';

export type Payload = Readonly<Record<string, unknown>>;

/** Where views that are not the chat's act on stream events; each does nothing until its view fills it. */
export interface StreamHooks {
  /** The companion list read at every open: worker orbs of running bots. */
  workerOrbs(companions: readonly Payload[]): void;
  /** Desktop only, at every open: skill packs written to disk, file-change listening started. */
  refreshKnowledgeMirror(): void;
  /** Desktop only: knowledge and skill changes handed to the mirror. */
  knowledgeMirrorEvent(type: string, payload: Payload): void;
  /** Desktop only. */
  machineAccessRequest(payload: Payload): void;
  invalidateKnowledgeGraph(): void;
  /** One of "you", "olvy", "together", "abilities". */
  openConfigure(panel: string): void;
  /** One of "olvy", "brain", "marketplace". */
  showPlace(place: string): void;
}

export const emptyStreamHooks = (): StreamHooks => ({
  workerOrbs: () => {},
  refreshKnowledgeMirror: () => {},
  knowledgeMirrorEvent: () => {},
  machineAccessRequest: () => {},
  invalidateKnowledgeGraph: () => {},
  openConfigure: () => {},
  showPlace: () => {},
});

/** The page's own hooks; the views that own these effects fill them in. */
export const streamHooks: StreamHooks = emptyStreamHooks();

export interface EngineModes {
  billingMode: string | null;
  inferenceMode: string | null;
}

export interface StreamContext {
  readonly chat: () => ChatState;
  readonly modes: EngineModes;
  readonly notes: AccountNotes;
  /** slug -> companion id; rebuilt at the next lookup after a clear. */
  readonly companionCache: Map<string, string>;
  readonly invalidate: (queryKey: readonly unknown[]) => void;
  /** Raises a window event, with the detail when one is given. */
  readonly raise: (name: string, detail?: unknown) => void;
  readonly storage: KeyValueStorage;
  /** Merges fields into the signed-in user's record. */
  readonly updateUser: (fields: Payload) => void;
  readonly isDesktop: boolean;
  readonly hooks: StreamHooks;
}
