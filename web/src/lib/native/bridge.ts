/**
 * The interface's one path to the native host.
 *
 * The host keeps its end of the bridge in a script world of its own and
 * offers it only to the top frame of the app's own pages. The two ends meet
 * through events on `document` whose details are JSON text:
 *
 *   page -> host  "olvy:call"     {"id", "cmd", "args"}
 *   host -> page  "olvy:message"  {"kind": "answer", "id", "ok": true, "value"}
 *                                 {"kind": "answer", "id", "ok": false, "error"}
 *                                 {"kind": "event", "event", "payload"}
 *   presence      "olvy:probe"    a cancelable event that the host's end cancels
 *   window        "olvy:window"   the host's end answers at once with an
 *                                 "olvy:message" {"kind": "window", "label"}
 *
 * Ids carry a random prefix per copy of this module, so two copies in one
 * page never take each other's answers.
 */

export const CALL_EVENT = 'olvy:call';
export const MESSAGE_EVENT = 'olvy:message';
export const PROBE_EVENT = 'olvy:probe';
export const WINDOW_EVENT = 'olvy:window';

/** The rejection of `invoke` in a page without the host. */
export const NO_HOST = 'The native host is not available in this page.';

export type EventHandler<T = unknown> = (payload: T) => void;
export type Unlisten = () => void;

interface Pending {
  resolve: (value: unknown) => void;
  reject: (reason: unknown) => void;
}

const prefix = Math.random().toString(36).slice(2, 10);
let nextId = 0;
const pending = new Map<string, Pending>();
const listeners = new Map<string, Set<EventHandler>>();
let attachedTo: Document | null = null;

function isRecord(value: unknown): value is Record<string, unknown> {
  return typeof value === 'object' && value !== null && !Array.isArray(value);
}

function onMessage(event: Event): void {
  const detail = (event as CustomEvent<unknown>).detail;
  if (typeof detail !== 'string') return;
  let message: unknown;
  try {
    message = JSON.parse(detail);
  } catch {
    return;
  }
  if (!isRecord(message)) return;
  if (message.kind === 'answer' && typeof message.id === 'string') {
    const waiting = pending.get(message.id);
    if (!waiting) return;
    pending.delete(message.id);
    if (message.ok === true) {
      waiting.resolve(message.value);
    } else {
      // The host's error sentence is the rejection reason, unchanged.
      waiting.reject(typeof message.error === 'string' ? message.error : 'The host gave no answer.');
    }
  } else if (message.kind === 'event' && typeof message.event === 'string') {
    for (const handler of [...(listeners.get(message.event) ?? [])]) {
      try {
        handler(message.payload);
      } catch (error) {
        console.error(`[bridge] a listener of ${message.event} failed`, error);
      }
    }
  }
}

function attach(): void {
  if (attachedTo === document) return;
  attachedTo?.removeEventListener(MESSAGE_EVENT, onMessage);
  document.addEventListener(MESSAGE_EVENT, onMessage);
  attachedTo = document;
}

/** True when this page has the host's end of the bridge. */
export function hasBridge(): boolean {
  if (typeof document === 'undefined') return false;
  return !document.dispatchEvent(new CustomEvent(PROBE_EVENT, { cancelable: true }));
}

/** The label of the window this page runs in; null without a host or when it does not say. */
export function windowLabel(): string | null {
  if (!hasBridge()) return null;
  let label: string | null = null;
  const onAnswer = (event: Event) => {
    const detail = (event as CustomEvent<unknown>).detail;
    if (typeof detail !== 'string') return;
    try {
      const message: unknown = JSON.parse(detail);
      if (isRecord(message) && message.kind === 'window' && typeof message.label === 'string') label = message.label;
    } catch {
      // not the answer
    }
  };
  // The host's end answers inside the dispatch, so the answer is in before it returns.
  document.addEventListener(MESSAGE_EVENT, onAnswer);
  try {
    document.dispatchEvent(new CustomEvent(WINDOW_EVENT));
  } finally {
    document.removeEventListener(MESSAGE_EVENT, onAnswer);
  }
  return label;
}

/**
 * Calls the host's command `cmd` with `args`. Resolves with its answer;
 * rejects with the host's error sentence, or with an Error when there is no
 * host or the arguments cannot be written as JSON.
 */
export function invoke<T = unknown>(cmd: string, args: Record<string, unknown> = {}): Promise<T> {
  if (!hasBridge()) return Promise.reject(new Error(`${NO_HOST} (${cmd})`));
  attach();
  return new Promise<T>((resolve, reject) => {
    const id = `${prefix}-${++nextId}`;
    const detail = JSON.stringify({ id, cmd, args });
    pending.set(id, { resolve: resolve as (value: unknown) => void, reject });
    document.dispatchEvent(new CustomEvent(CALL_EVENT, { detail }));
  });
}

/**
 * Calls `handler` with the payload of every host event named `event`.
 * Resolves to the function that stops it; without a host, to one that does
 * nothing.
 */
export async function listen<T = unknown>(event: string, handler: EventHandler<T>): Promise<Unlisten> {
  if (!hasBridge()) return () => {};
  attach();
  const wrapped: EventHandler = (payload) => handler(payload as T);
  let handlers = listeners.get(event);
  if (!handlers) {
    handlers = new Set();
    listeners.set(event, handlers);
  }
  handlers.add(wrapped);
  return () => {
    const current = listeners.get(event);
    current?.delete(wrapped);
    if (current?.size === 0) listeners.delete(event);
  };
}
