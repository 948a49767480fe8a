// A server-sent event stream that reconnects with back-off and re-authenticates
// itself. The address carries the session token in its query (an event source
// cannot send headers), so it is never logged, shown or handed to a handler.
import type { Clock, TimerHandle } from '../clock';
import type { RefreshOutcome } from './refresh';
import { TOKEN_REFRESHED_EVENT } from '../page/window-events';

/** What the stream needs of an event source; the page's EventSource fits. */
export interface EventSourceLike {
  onopen: ((event: Event) => void) | null;
  onerror: ((event: Event) => void) | null;
  addEventListener(type: string, listener: (event: MessageEvent) => void): void;
  close(): void;
}

export type EventSourceFactory = (address: string) => EventSourceLike;

export interface ManagedEventSourceHandlers {
  /** Handlers by event type. */
  readonly listeners?: Readonly<Record<string, (event: MessageEvent) => void>>;
  readonly onOpen?: () => void;
  /** Called with no argument: the error event would expose the address. */
  readonly onError?: () => void;
}

export interface ManagedEventSource {
  close(): void;
}

export interface ManagedEventSourceDeps {
  readonly open: EventSourceFactory;
  readonly clock: Clock;
  readonly events: EventTarget;
  readonly tryRefreshToken: () => Promise<RefreshOutcome>;
  /** Ends the session for good: tokens removed, the page told. */
  readonly endSession: () => void;
}

export const FIRST_RECONNECT_MS = 3_000;
export const MAX_RECONNECT_MS = 30_000;
const BACKOFF_FACTOR = 1.5;

export function openManagedEventSource(
  deps: ManagedEventSourceDeps,
  address: () => string | null | undefined,
  handlers: ManagedEventSourceHandlers = {},
): ManagedEventSource {
  let source: EventSourceLike | null = null;
  let closed = false;
  let delay = FIRST_RECONNECT_MS;
  let timer: TimerHandle | null = null;

  const arm = (ms: number, then: () => void) => {
    if (timer !== null) deps.clock.clearTimeout(timer);
    timer = deps.clock.setTimeout(() => {
      timer = null;
      then();
    }, ms);
  };

  const drop = () => {
    const current = source;
    source = null;
    current?.close();
  };

  const connect = () => {
    if (closed) return;
    const url = address();
    if (!url) {
      arm(FIRST_RECONNECT_MS, connect);
      return;
    }
    const stream = deps.open(url);
    source = stream;
    // Events of a stream we already let go of are stale.
    const live = () => source === stream && !closed;
    stream.onopen = () => {
      if (!live()) return;
      delay = FIRST_RECONNECT_MS;
      handlers.onOpen?.();
    };
    stream.onerror = () => {
      if (!live()) return;
      drop();
      handlers.onError?.();
      arm(delay, reconnect);
      delay = Math.min(delay * BACKOFF_FACTOR, MAX_RECONNECT_MS);
    };
    for (const [type, listener] of Object.entries(handlers.listeners ?? {})) {
      stream.addEventListener(type, (event) => {
        if (live()) listener(event);
      });
    }
  };

  // A stream cannot see the status of its refusal; a stale token is the usual cause.
  const reconnect = async () => {
    if (closed) return;
    const outcome = await deps.tryRefreshToken();
    if (closed) return;
    if (outcome === 'invalid') {
      closed = true;
      deps.events.removeEventListener(TOKEN_REFRESHED_EVENT, onTokenRefreshed);
      deps.endSession();
      return;
    }
    connect();
  };

  function onTokenRefreshed() {
    if (closed || source === null) return;
    drop();
    delay = FIRST_RECONNECT_MS;
    connect();
  }

  deps.events.addEventListener(TOKEN_REFRESHED_EVENT, onTokenRefreshed);
  connect();

  return {
    close() {
      closed = true;
      if (timer !== null) deps.clock.clearTimeout(timer);
      timer = null;
      drop();
      deps.events.removeEventListener(TOKEN_REFRESHED_EVENT, onTokenRefreshed);
    },
  };
}
