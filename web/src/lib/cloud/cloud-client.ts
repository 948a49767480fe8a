// The one road to the vendor's cloud: every catalogue operation and every direct
// cloud call goes through the client made here. It sends the session token,
// refreshes it when it is stale or refused (one refresh for any number of
// callers), retries once, and ends the session when the refresh is refused.
import type { CloudTransport, Method } from './catalogue/core';
import { ApiError } from './api-error';
import { systemClock, type Clock } from '../clock';
import {
  openManagedEventSource,
  type EventSourceFactory,
  type ManagedEventSource,
  type ManagedEventSourceHandlers,
} from './managed-event-source';
import { pageStorage, type KeyValueStorage } from '../page/page-storage';
import { createSession, type Session } from './refresh';
import { secureStorage, type SecureStorage } from '../native/keychain';

export { ApiError, userMessage, DEFAULT_FAILURE } from './api-error';
export type { RefreshOutcome } from './refresh';
export { SESSION_TOKEN_KEY, REFRESH_TOKEN_KEY } from '../page/page-storage';
export { AUTH_EXPIRED_EVENT, LOCAL_FOLDERS_CHANGED_EVENT, TOKEN_REFRESHED_EVENT } from '../page/window-events';

/** The page's global under which the host hands over the run's cloud origin before any script. */
export const HOST_CLOUD_URL_GLOBAL = '__OLVY_CLOUD_URL__';

/**
 * The cloud app's origin without a trailing "/": the one the host handed the
 * page, else the build setting (VITE_OLVY_CLOUD_URL), else the local stand-in.
 */
export function cloudBaseUrl(fromHost: unknown, fromBuild: unknown): string {
  const given = [fromHost, fromBuild].find((value): value is string => typeof value === 'string' && value !== '');
  return (given ?? 'http://127.0.0.1:8420').replace(/\/+$/, '');
}

/** The cloud app's origin for this page (see cloudBaseUrl). */
// import.meta.env is undefined outside a Vite build.
export const BASE_URL = cloudBaseUrl(
  (globalThis as Record<string, unknown>)[HOST_CLOUD_URL_GLOBAL],
  import.meta.env?.VITE_OLVY_CLOUD_URL,
);
/** Every REST path and both event streams are relative to this. */
export const API_BASE = `${BASE_URL}/api`;

export interface CloudClientConfig {
  readonly apiBase: string;
  readonly storage?: KeyValueStorage;
  readonly secure?: SecureStorage;
  readonly fetch?: typeof fetch;
  readonly clock?: Clock;
  /** Where page-wide events are raised and heard; the window by default. */
  readonly events?: EventTarget;
  readonly visibility?: { readonly visibilityState: string } & EventTarget;
  readonly eventSource?: EventSourceFactory;
  /**
   * Tokens held by the caller instead of page storage (the cloud stand-in's
   * tests): requests carry them as given, and the client never refreshes or
   * ends that session itself.
   */
  readonly sessionToken?: () => string | null;
  readonly refreshToken?: () => Promise<string | null>;
}

export interface ApiFetchOptions {
  readonly method?: Method;
  readonly body?: string;
  readonly headers?: Record<string, string>;
  /** No bearer header, no refresh before or after (the sign-in calls). */
  readonly noAuth?: boolean;
  /** The fetch cache mode; "no-store" bypasses every cache. */
  readonly cache?: RequestCache;
  /** Aborts the request (an AbortError rejects the answer). */
  readonly signal?: AbortSignal;
}

export interface CloudClient extends Session {
  /** A JSON request to the API base + path: the parsed answer, or undefined for 204 or an empty answer. */
  apiFetch<T = unknown>(path: string, options?: ApiFetchOptions): Promise<T>;
  /** A multipart POST. */
  apiUpload(path: string, form: FormData): Promise<unknown>;
  /** A multipart POST that reports the sent fraction, 0 to 1. */
  apiUploadWithProgress(path: string, form: FormData, onProgress: (fraction: number) => void): Promise<unknown>;
  /** A reconnecting event stream; `address` builds the stream address with the current token. */
  createManagedEventSource(
    address: () => string | null | undefined,
    handlers?: ManagedEventSourceHandlers,
  ): ManagedEventSource;
  /**
   * Tells the cloud the session is over, after the page has already forgotten
   * it: the refresh token, read by the caller before it was deleted, names the
   * session; no bearer goes with it. Sent once; its answer, a 401 included,
   * changes nothing.
   */
  signOutOfCloud(refreshToken: string): Promise<void>;
  /** What the catalogue binds to. */
  readonly transport: CloudTransport;
}

interface RawAnswer {
  readonly status: number;
  readonly text: string;
}

type Sender = (bearer: Record<string, string>) => Promise<RawAnswer>;

function parseAnswer(answer: RawAnswer): unknown {
  if (answer.status === 204 || answer.text === '') return undefined;
  return JSON.parse(answer.text);
}

const isSuccess = (status: number) => status >= 200 && status <= 299;

// The window in a page; a private target under Node, which has no window events.
function defaultEvents(): EventTarget {
  const global = globalThis as unknown as Partial<EventTarget>;
  return typeof global.dispatchEvent === 'function' ? (global as EventTarget) : new EventTarget();
}

export function createCloudClient(config: CloudClientConfig): CloudClient {
  const storage = config.storage ?? pageStorage;
  const events = config.events ?? defaultEvents();
  const external = config.sessionToken !== undefined;
  const secure = config.secure ?? secureStorage;
  const clock = config.clock ?? systemClock;
  const getFetch = () => config.fetch ?? globalThis.fetch;
  const session = createSession({
    apiBase: config.apiBase,
    fetch: getFetch,
    storage,
    secure,
    clock,
    events,
    visibility: config.visibility ?? (typeof document === 'undefined' ? undefined : document),
  });

  const sessionToken = config.sessionToken ?? session.sessionToken;
  const bearer = (): Record<string, string> => {
    const token = sessionToken();
    return token ? { Authorization: `Bearer ${token}` } : {};
  };

  // One request with the session rules: fresh token first, one refresh and one
  // retry after a 401, the session ended when the refresh is refused.
  async function exchange(send: Sender, noAuth: boolean): Promise<unknown> {
    const managed = !noAuth && !external;
    if (managed) await session.ensureFreshJwt();
    let answer = await send(noAuth ? {} : bearer());
    if (answer.status === 401 && managed) {
      const outcome = await session.tryRefreshToken();
      if (outcome === 'ok') answer = await send(bearer());
      else if (outcome === 'invalid') session.endSession();
    }
    if (!isSuccess(answer.status)) throw new ApiError(answer.status, answer.text);
    return parseAnswer(answer);
  }

  const fetchSender =
    (path: string, init: RequestInit, headers: Record<string, string>): Sender =>
    async (auth) => {
      const response = await getFetch()(`${config.apiBase}${path}`, { ...init, headers: { ...headers, ...auth } });
      const text = await response.text().catch(() => '');
      return { status: response.status, text };
    };

  const apiFetch = <T = unknown>(path: string, options: ApiFetchOptions = {}) =>
    exchange(
      fetchSender(
        path,
        { method: options.method ?? 'GET', body: options.body, cache: options.cache, signal: options.signal },
        { 'Content-Type': 'application/json', ...options.headers },
      ),
      options.noAuth ?? false,
    ) as Promise<T>;

  // No Content-Type of our own: the platform sets the multipart boundary.
  const apiUpload = (path: string, form: FormData) =>
    exchange(fetchSender(path, { method: 'POST', body: form }, {}), false);

  const apiUploadWithProgress = (path: string, form: FormData, onProgress: (fraction: number) => void) =>
    exchange(
      (auth) =>
        new Promise<RawAnswer>((resolve, reject) => {
          const request = new XMLHttpRequest();
          request.open('POST', `${config.apiBase}${path}`);
          for (const [name, value] of Object.entries(auth)) request.setRequestHeader(name, value);
          request.upload.onprogress = (event) => {
            if (event.lengthComputable && event.total > 0) onProgress(Math.min(1, event.loaded / event.total));
          };
          request.onload = () => resolve({ status: request.status, text: request.responseText ?? '' });
          request.onerror = () => reject(new TypeError('Network request failed'));
          request.onabort = () => reject(new DOMException('Upload aborted', 'AbortError'));
          request.send(form);
        }),
      false,
    );

  const createManagedEventSource = (
    address: () => string | null | undefined,
    handlers: ManagedEventSourceHandlers = {},
  ) =>
    openManagedEventSource(
      {
        open: config.eventSource ?? ((url) => new EventSource(url)),
        clock,
        events,
        tryRefreshToken: session.tryRefreshToken,
        endSession: session.endSession,
      },
      address,
      handlers,
    );

  async function signOutOfCloud(refreshToken: string): Promise<void> {
    await apiFetch('/auth/logout', {
      method: 'POST',
      body: JSON.stringify({ refresh_token: refreshToken }),
      noAuth: true,
    }).catch(() => {});
  }

  const transport: CloudTransport = {
    apiBase: config.apiBase,
    sessionToken,
    refreshToken: config.refreshToken ?? (() => secure.getRefreshToken()),
    raise: (eventName) => void events.dispatchEvent(new Event(eventName)),
    request: (path, { method, body, noAuth, cache, signal }) => apiFetch(path, { method, body, noAuth, cache, signal }),
    upload: apiUpload,
    uploadWithProgress: apiUploadWithProgress,
  };

  return {
    ...session,
    sessionToken,
    apiFetch,
    apiUpload,
    apiUploadWithProgress,
    createManagedEventSource,
    signOutOfCloud,
    transport,
  };
}

/** The page's own client. */
export const cloudClient: CloudClient = createCloudClient({ apiBase: API_BASE });

export const {
  apiFetch,
  apiUpload,
  apiUploadWithProgress,
  tryRefreshToken,
  jwtIsStale,
  ensureFreshJwt,
  startProactiveRefresh,
  stopProactiveRefresh,
  startWakeRefresh,
  createManagedEventSource,
} = cloudClient;
