// The session's two tokens and how the session token is kept fresh: before it
// expires, after a 401, on a timer, and when the page becomes visible again.
// Concurrent refreshes collapse into one.
import type { Clock, TimerHandle } from '../clock';
import { SESSION_TOKEN_KEY, type KeyValueStorage } from '../page/page-storage';
import type { SecureStorage } from '../native/keychain';
import { isStale } from './session-token';
import { AUTH_EXPIRED_EVENT, TOKEN_REFRESHED_EVENT } from '../page/window-events';

/** "network": try again later, the session stays. "invalid": the session is over. */
export type RefreshOutcome = 'ok' | 'network' | 'invalid';

export interface SessionDeps {
  readonly apiBase: string;
  /** Looked up per request, so a test's interception applies. */
  readonly fetch: () => typeof fetch;
  readonly storage: KeyValueStorage;
  readonly secure: SecureStorage;
  readonly clock: Clock;
  /** Where page-wide events are raised and heard (the window). */
  readonly events: EventTarget;
  /** Source of visibility changes (the document); none under Node. */
  readonly visibility?: { readonly visibilityState: string } & EventTarget;
}

export interface Session {
  sessionToken(): string | null;
  tryRefreshToken(): Promise<RefreshOutcome>;
  jwtIsStale(): boolean;
  ensureFreshJwt(): Promise<RefreshOutcome>;
  /** Removes both tokens and tells the page the session is over. */
  endSession(): void;
  startProactiveRefresh(): void;
  stopProactiveRefresh(): void;
  startWakeRefresh(): void;
}

export const PROACTIVE_REFRESH_MS = 55 * 60_000;
export const PROACTIVE_RETRY_MS = 30_000;
/** How long bare 401s of the refresh endpoint count as a network problem. */
export const BARE_401_GRACE_MS = 90_000;

function hasTextDetail(text: string): boolean {
  try {
    const parsed: unknown = JSON.parse(text);
    return typeof (parsed as { detail?: unknown } | null)?.detail === 'string';
  } catch {
    return false;
  }
}

export function createSession(deps: SessionDeps): Session {
  const { storage, secure, clock, events } = deps;
  let inFlight: Promise<RefreshOutcome> | null = null;
  let firstBare401: number | null = null;
  let proactiveTimer: TimerHandle | null = null;
  // Bumped by every start and stop, so a refresh that settles late arms nothing stale.
  let proactiveGeneration = 0;
  let wakeInstalled = false;

  const sessionToken = () => storage.get(SESSION_TOKEN_KEY);

  async function refreshOnce(): Promise<RefreshOutcome> {
    try {
      const refreshToken = await secure.getRefreshToken();
      if (!refreshToken) return 'invalid';
      const response = await deps.fetch()(`${deps.apiBase}/auth/refresh`, {
        method: 'POST',
        headers: { 'Content-Type': 'application/json' },
        body: JSON.stringify({ refresh_token: refreshToken }),
      });
      if (response.status === 401) {
        const text = await response.text().catch(() => '');
        if (hasTextDetail(text)) {
          firstBare401 = null;
          return 'invalid';
        }
        // A bare 401 may come from a proxy in the way; only a lasting one ends the session.
        const now = clock.now();
        firstBare401 ??= now;
        if (now - firstBare401 >= BARE_401_GRACE_MS) {
          firstBare401 = null;
          return 'invalid';
        }
        return 'network';
      }
      if (!response.ok) return 'network';
      const answer = (await response.json()) as { jwt?: unknown; refresh_token?: unknown } | null;
      if (typeof answer?.jwt !== 'string' || typeof answer.refresh_token !== 'string') return 'network';
      firstBare401 = null;
      storage.set(SESSION_TOKEN_KEY, answer.jwt);
      await secure.setRefreshToken(answer.refresh_token);
      events.dispatchEvent(new Event(TOKEN_REFRESHED_EVENT));
      return 'ok';
    } catch {
      return 'network';
    }
  }

  function tryRefreshToken(): Promise<RefreshOutcome> {
    inFlight ??= refreshOnce().finally(() => {
      inFlight = null;
    });
    return inFlight;
  }

  const jwtIsStale = () => isStale(sessionToken(), clock.now());

  const ensureFreshJwt = (): Promise<RefreshOutcome> => (jwtIsStale() ? tryRefreshToken() : Promise.resolve('ok'));

  function endSession() {
    storage.remove(SESSION_TOKEN_KEY);
    void secure.deleteRefreshToken();
    events.dispatchEvent(new Event(AUTH_EXPIRED_EVENT));
  }

  function armProactive(ms: number, generation: number) {
    proactiveTimer = clock.setTimeout(async () => {
      proactiveTimer = null;
      const outcome = await tryRefreshToken();
      if (generation !== proactiveGeneration) return;
      if (outcome === 'ok') armProactive(PROACTIVE_REFRESH_MS, generation);
      else if (outcome === 'network') armProactive(PROACTIVE_RETRY_MS, generation);
      // "invalid": left unarmed; the next request that meets a 401 ends the session.
    }, ms);
  }

  function stopProactiveRefresh() {
    proactiveGeneration += 1;
    if (proactiveTimer !== null) clock.clearTimeout(proactiveTimer);
    proactiveTimer = null;
  }

  function startProactiveRefresh() {
    stopProactiveRefresh();
    armProactive(PROACTIVE_REFRESH_MS, proactiveGeneration);
  }

  function startWakeRefresh() {
    const target = deps.visibility;
    if (wakeInstalled || !target) return;
    wakeInstalled = true;
    target.addEventListener('visibilitychange', async () => {
      if (target.visibilityState !== 'visible') return;
      if (!(await secure.getRefreshToken())) return;
      await tryRefreshToken();
      startProactiveRefresh();
    });
  }

  return {
    sessionToken,
    tryRefreshToken,
    jwtIsStale,
    ensureFreshJwt,
    endSession,
    startProactiveRefresh,
    stopProactiveRefresh,
    startWakeRefresh,
  };
}
