// The window's connection to the tenant event stream: opened with a fresh
// token, reopened after an error with growing pauses, and every event routed
// to its handler. A refresh of the token while the stream is open does not
// reopen it; the next connect uses the new token.
import type { Clock, TimerHandle } from '../../../lib/clock';
import type { EventSourceLike } from '../../../lib/cloud/managed-event-source';
import type { RefreshOutcome } from '../../../lib/cloud/refresh';
import { logEventLine } from '../../../lib/work-stages/event-lines';
import {
  ACTIVITY_EVENTS,
  defaultHandlers,
  LIBRARY_EVENTS,
  LIBRARY_KEYS,
  LIBRARY_REFRESH_DELAY_MS,
  TENANT_EVENT_TYPES,
  type StreamHandlers,
} from './event-routes';
import type { Payload, StreamContext } from './stream-context';

export const FIRST_RETRY_MS = 3_000;
export const MAX_RETRY_MS = 30_000;
/** After a refresh that could not reach the cloud, before connecting. */
export const STALE_REFRESH_RETRY_MS = 3_000;

/** The pause before the attempt after the `count`-th error in a row. */
export const retryDelay = (count: number): number => Math.min(FIRST_RETRY_MS * 1.5 ** (count - 1), MAX_RETRY_MS);

const BUSY = new Set(['working', 'delegating', 'thinking', 'active', 'queued', 'error']);
const THINKING = new Set(['working', 'thinking']);

export interface TenantConnectionDeps {
  readonly clock: Clock;
  readonly openSource: (address: string) => EventSourceLike;
  /** The stream address with the current session token. */
  readonly address: () => string;
  readonly jwtIsStale: () => boolean;
  readonly tryRefreshToken: () => Promise<RefreshOutcome>;
  /** The session is over: tokens removed, the page told. */
  readonly endSession: () => void;
  /** The companion list (`helpers.list`). */
  readonly listCompanions: () => Promise<unknown>;
  readonly context: StreamContext;
  /** Handlers that replace the default ones, by event type. */
  readonly handlers?: Partial<StreamHandlers>;
  /** Where the events of the activity log go; by default, their lines into the log. */
  readonly activityLine?: (type: string, payload: Payload) => void;
}

export interface TenantConnection {
  connect(): void;
  close(): void;
  /** Between an open and the next error. */
  readonly connected: boolean;
}

const isPayload = (value: unknown): value is Payload =>
  typeof value === 'object' && value !== null && !Array.isArray(value);

function parse(data: unknown): Payload | null {
  if (typeof data !== 'string') return null;
  try {
    const value: unknown = JSON.parse(data);
    return isPayload(value) ? value : null;
  } catch {
    return null;
  }
}

export function createTenantConnection(deps: TenantConnectionDeps): TenantConnection {
  const { clock, context } = deps;
  const handlers: StreamHandlers = { ...defaultHandlers, ...deps.handlers };
  const activityLine =
    deps.activityLine ?? ((type: string, payload: Payload) => void logEventLine(type, payload, clock.now()));
  let source: EventSourceLike | null = null;
  let connected = false;
  let retries = 0;
  let retryTimer: TimerHandle | null = null;
  let libraryTimer: TimerHandle | null = null;
  let refreshing = false;
  // Bumped by close, so a refresh that settles afterwards connects nothing.
  let generation = 0;

  const chat = () => context.chat();

  const arm = (ms: number, run: () => void) => {
    if (retryTimer !== null) clock.clearTimeout(retryTimer);
    retryTimer = clock.setTimeout(() => {
      retryTimer = null;
      run();
    }, ms);
  };

  const refresh = () => deps.tryRefreshToken().catch((): RefreshOutcome => 'network');

  function scheduleLibraryRefresh() {
    if (libraryTimer !== null) return;
    libraryTimer = clock.setTimeout(() => {
      libraryTimer = null;
      for (const key of LIBRARY_KEYS) context.invalidate(key);
    }, LIBRARY_REFRESH_DELAY_MS);
  }

  function deliver(type: keyof StreamHandlers, event: MessageEvent) {
    const payload = parse(event.data);
    if (!payload) return;
    if (LIBRARY_EVENTS.has(type)) scheduleLibraryRefresh();
    try {
      const done = handlers[type](payload, context);
      if (done instanceof Promise) done.catch(() => {});
      if (ACTIVITY_EVENTS.has(type)) activityLine(type, payload);
    } catch {
      // A failing handler costs its own event only.
    }
  }

  function showCompanionActivity(companions: unknown) {
    if (!Array.isArray(companions)) return;
    const records = companions.filter(isPayload);
    for (const companion of records) {
      if (typeof companion.name !== 'string' || companion.name === '') continue;
      const slug = companion.name.toLowerCase();
      const status = companion.status;
      if (status === undefined || status === null || status === 'idle') {
        if (chat().thinkingAgent === slug) chat().setThinkingAgent(null);
        chat().setAgentIdle(slug);
      } else if (typeof status === 'string' && BUSY.has(status)) {
        chat().setAgentActive(slug);
        if (THINKING.has(status)) chat().setThinkingAgent(slug);
      }
    }
    context.hooks.workerOrbs(records);
  }

  function onOpen() {
    chat().setWsStatus('connected');
    connected = true;
    retries = 0;
    const opened = generation;
    deps
      .listCompanions()
      .then((companions) => {
        if (opened === generation) showCompanionActivity(companions);
      })
      .catch(() => {});
    if (context.isDesktop) {
      try {
        context.hooks.refreshKnowledgeMirror();
      } catch {
        // The mirror reports its own failures.
      }
    }
  }

  function onError() {
    chat().setWsStatus('error');
    connected = false;
    source?.close();
    source = null;
    retries += 1;
    const waiting = generation;
    arm(retryDelay(retries), async () => {
      const outcome = await refresh();
      if (waiting !== generation) return;
      if (outcome === 'invalid') deps.endSession();
      else connect();
    });
  }

  function open() {
    chat().setWsStatus('connecting');
    const stream = deps.openSource(deps.address());
    source = stream;
    // A stream already let go of may still fire; only the current one counts.
    const current = () => source === stream;
    stream.onopen = () => {
      if (current()) onOpen();
    };
    stream.onerror = () => {
      if (current()) onError();
    };
    for (const type of TENANT_EVENT_TYPES) {
      stream.addEventListener(type, (event) => {
        if (current()) deliver(type, event);
      });
    }
  }

  function connect() {
    // A connect asked for while a refresh is on its way is the one that refresh leads to.
    if ((connected && source) || refreshing) return;
    if (retryTimer !== null) clock.clearTimeout(retryTimer);
    retryTimer = null;
    source?.close();
    source = null;
    if (!deps.jwtIsStale()) {
      open();
      return;
    }
    chat().setWsStatus('connecting');
    const asked = generation;
    refreshing = true;
    void refresh().then((outcome) => {
      if (asked !== generation) return;
      refreshing = false;
      if (outcome === 'ok') connect();
      else if (outcome === 'network') arm(STALE_REFRESH_RETRY_MS, connect);
      else deps.endSession();
    });
  }

  function close() {
    generation += 1;
    refreshing = false;
    if (retryTimer !== null) clock.clearTimeout(retryTimer);
    if (libraryTimer !== null) clock.clearTimeout(libraryTimer);
    retryTimer = null;
    libraryTimer = null;
    source?.close();
    source = null;
    connected = false;
  }

  return {
    connect,
    close,
    get connected() {
      return connected;
    },
  };
}
