import { http, HttpResponse } from 'msw';
import { afterEach, beforeEach, describe, expect, it, onTestFinished, vi } from 'vitest';
import { at, cloud, makeJwt } from '../test/cloud';
import { AUTH_EXPIRED_EVENT } from '../lib/page/window-events';
import { useAuthStore } from './auth-store';
import { useChatStore } from './chat-store';
import { useNotificationStore } from './notification-store';
import { useVoiceStore } from './voice-store';
import { useWorldLookStore } from './world-look-store';

const ada = { id: 'u1', name: 'Ada', email: 'ada@harbour.test', email_verified: true };
const freshJwt = () => makeJwt({ sub: 'u1', exp: Math.floor(Date.now() / 1000) + 900 });
const staleJwt = () => makeJwt({ sub: 'u1', exp: Math.floor(Date.now() / 1000) + 10 });

let requests: string[];
const record = ({ request }: { request: Request }) =>
  void requests.push(`${request.method} ${new URL(request.url).pathname}`);

beforeEach(() => {
  requests = [];
  cloud.events.on('request:start', record);
});
afterEach(() => cloud.events.removeAllListeners());

function keep(session: { jwt?: string; refresh?: string; user?: string }) {
  if (session.jwt) localStorage.setItem('olvy_jwt', session.jwt);
  if (session.refresh) localStorage.setItem('olvy_refresh', session.refresh);
  if (session.user) localStorage.setItem('olvy_user', session.user);
}

const refreshAnswers = (answer: () => Response) => http.post(at('/auth/refresh'), answer);
const rotated = () => HttpResponse.json({ jwt: freshJwt(), refresh_token: 'r-new' });
const profile = (answer: () => Response) => http.get(at('/user/profile'), answer);
const preferences = (body: Record<string, unknown>) => http.get(at('/user/preferences'), () => HttpResponse.json(body));

describe('start-up restore', () => {
  it('ends signed out without any cloud request when the refresh token is missing', async () => {
    keep({ jwt: freshJwt(), user: JSON.stringify(ada) });
    await useAuthStore.getState().hydrate();
    expect(useAuthStore.getState()).toMatchObject({ isAuthenticated: false, isLoading: false, user: null });
    expect(requests).toEqual([]);
  });

  it('signs out when the stale token cannot be refreshed', async () => {
    cloud.use(
      refreshAnswers(() => HttpResponse.json({ detail: 'Ended.' }, { status: 401 })),
      http.post(at('/auth/logout'), () => HttpResponse.json({ ok: true })),
    );
    keep({ jwt: staleJwt(), refresh: 'r1', user: JSON.stringify(ada) });
    await useAuthStore.getState().hydrate();
    expect(useAuthStore.getState()).toMatchObject({ isAuthenticated: false, isLoading: false });
    expect(localStorage.getItem('olvy_jwt')).toBeNull();
    expect(localStorage.getItem('olvy_user')).toBeNull();
  });

  it('goes on with the stored user when the refresh cannot reach the cloud', async () => {
    cloud.use(
      refreshAnswers(() => HttpResponse.error()),
      preferences({}),
    );
    keep({ jwt: staleJwt(), refresh: 'r1', user: JSON.stringify(ada) });
    await useAuthStore.getState().hydrate();
    expect(useAuthStore.getState()).toMatchObject({ isAuthenticated: true, isLoading: false, user: ada });
    await vi.waitFor(() => expect(requests).toContain('GET /api/user/preferences'));
  });

  it('replaces a stored user that is not JSON with the profile, then loads the preferences', async () => {
    cloud.use(
      profile(() => HttpResponse.json({ user: ada })),
      preferences({ voice_mode: 'push_to_talk', world_look: { floor_color: '#112233', floor_synced: false } }),
    );
    keep({ jwt: freshJwt(), refresh: 'r1', user: '{not json' });
    await useAuthStore.getState().hydrate();
    expect(useAuthStore.getState()).toMatchObject({ isAuthenticated: true, user: ada });
    expect(localStorage.getItem('olvy_user')).toBeNull();
    await vi.waitFor(() =>
      expect(useWorldLookStore.getState()).toMatchObject({ floorColor: '#112233', floorSynced: false }),
    );
    expect(useVoiceStore.getState().pushToTalk).toBe(true);
  });

  it('refreshes and asks once more when the profile fails, without loading preferences', async () => {
    let profileCalls = 0;
    cloud.use(
      profile(() =>
        ++profileCalls === 1
          ? HttpResponse.json({ detail: 'busy' }, { status: 503 })
          : HttpResponse.json({ user: ada }),
      ),
      refreshAnswers(rotated),
    );
    keep({ jwt: freshJwt(), refresh: 'r1' });
    await useAuthStore.getState().hydrate();
    expect(useAuthStore.getState()).toMatchObject({ isAuthenticated: true, isLoading: false, user: ada });
    expect(requests).toEqual(['GET /api/user/profile', 'POST /api/auth/refresh', 'GET /api/user/profile']);
  });

  it('stays signed in offline when neither the profile nor the refresh can be reached', async () => {
    cloud.use(
      profile(() => HttpResponse.error()),
      refreshAnswers(() => HttpResponse.error()),
    );
    keep({ jwt: freshJwt(), refresh: 'r1' });
    await useAuthStore.getState().hydrate();
    expect(useAuthStore.getState()).toMatchObject({ isAuthenticated: true, isLoading: false, user: null });
    expect(localStorage.getItem('olvy_refresh')).toBe('r1');
  });

  it('runs once when asked twice at the same time', async () => {
    cloud.use(
      profile(() => HttpResponse.json({ user: ada })),
      preferences({}),
    );
    keep({ jwt: freshJwt(), refresh: 'r1' });
    await Promise.all([useAuthStore.getState().hydrate(), useAuthStore.getState().hydrate()]);
    expect(requests.filter((r) => r === 'GET /api/user/profile')).toHaveLength(1);
    await vi.waitFor(() => expect(requests).toContain('GET /api/user/preferences'));
  });
});

describe('sign-in and sign-out', () => {
  it('login keeps the session for the next launch', () => {
    useAuthStore.getState().login('j1', 'r1', ada);
    expect(localStorage.getItem('olvy_jwt')).toBe('j1');
    expect(localStorage.getItem('olvy_refresh')).toBe('r1');
    expect(JSON.parse(localStorage.getItem('olvy_user') ?? 'null')).toEqual(ada);
    expect(useAuthStore.getState()).toMatchObject({ isAuthenticated: true, isLoading: false, jwt: 'j1', user: ada });
  });

  it('logout sends the refresh token read before it was deleted, and clears everything', async () => {
    const bodies: unknown[] = [];
    const bearers: Array<string | null> = [];
    cloud.use(
      http.post(at('/auth/logout'), async ({ request }) => {
        bodies.push(await request.json());
        bearers.push(request.headers.get('Authorization'));
        return HttpResponse.json({ ok: true });
      }),
    );
    const reset = vi.fn();
    // The store outlives this file: its own reset goes back once the case is over.
    const { reset: ownReset } = useChatStore.getState();
    onTestFinished(() => useChatStore.setState({ reset: ownReset }));
    useChatStore.setState({ reset });
    useAuthStore.getState().login('j1', 'r1', ada);
    localStorage.setItem('olvy_onboarding_cache', '{}');
    await useAuthStore.getState().logout();
    expect(bodies).toEqual([{ refresh_token: 'r1' }]);
    // Sent after the session was cleared: no session token goes with it.
    expect(bearers).toEqual([null]);
    expect(reset).toHaveBeenCalledTimes(1);
    for (const key of ['olvy_jwt', 'olvy_refresh', 'olvy_user', 'olvy_onboarding_cache']) {
      expect(localStorage.getItem(key), key).toBeNull();
    }
    expect(useAuthStore.getState()).toMatchObject({
      jwt: null,
      refreshToken: null,
      user: null,
      isAuthenticated: false,
      isLoading: false,
    });
  });

  it('leaves no store holding anything of the account that signed out', async () => {
    cloud.use(
      http.post(at('/auth/logout'), () => HttpResponse.json({ ok: true })),
      http.patch(at('/user/preferences'), () => HttpResponse.json({})),
    );
    useAuthStore.getState().login('j1', 'r1', ada);
    useVoiceStore.getState().setPushToTalk(true);
    useWorldLookStore.getState().hydrate({ floor_color: '#112233' });
    useNotificationStore
      .getState()
      .push({ id: 'n1', type: 'failure', agentName: 'System', summary: 'Ada only', timestamp: '2026-01-01T00:00:00Z' });
    await useAuthStore.getState().logout();
    const left = [
      ['voice', useVoiceStore.getState().pushToTalk, false],
      ['world look', useWorldLookStore.getState().floorColor, null],
      ['notifications', useNotificationStore.getState().notifications, []],
    ] as const;
    for (const [store, value, first] of left) expect(value, store).toEqual(first);
  });

  it('reads the chosen look at sign-in, as at a restored session', async () => {
    cloud.use(preferences({ world_look: { worker_color: '#123456', worker_synced: false } }));
    useAuthStore.getState().login('j1', 'r1', ada);
    await vi.waitFor(() =>
      expect(useWorldLookStore.getState()).toMatchObject({ workerColor: '#123456', workerSynced: false }),
    );
  });

  it('tells the cloud nothing after the account was deleted', async () => {
    useAuthStore.getState().login('j1', 'r1', ada);
    await useAuthStore.getState().logout({ skipServer: true });
    // The sign-in itself reads the preferences; the sign-out sends nothing.
    expect(requests.filter((r) => r !== 'GET /api/user/preferences')).toEqual([]);
    expect(localStorage.getItem('olvy_refresh')).toBeNull();
  });

  it('signs out on each expiry notice, and a 401 to the sign-out call starts nothing', async () => {
    cloud.use(
      http.post(at('/auth/logout'), () => HttpResponse.json({ detail: 'Sign in first.' }, { status: 401 })),
      refreshAnswers(rotated),
    );
    const expired = vi.fn();
    window.addEventListener(AUTH_EXPIRED_EVENT, expired);
    useAuthStore.getState().login('j1', 'r1', ada);
    window.dispatchEvent(new Event(AUTH_EXPIRED_EVENT));
    window.dispatchEvent(new Event(AUTH_EXPIRED_EVENT));
    await vi.waitFor(() => expect(useAuthStore.getState().isAuthenticated).toBe(false));
    await new Promise((resolve) => setTimeout(resolve, 20));
    window.removeEventListener(AUTH_EXPIRED_EVENT, expired);
    // Both notices read the token before either deleted it; neither sent more than one call.
    expect(requests.filter((r) => r === 'POST /api/auth/logout').length).toBeLessThanOrEqual(2);
    expect(requests).not.toContain('POST /api/auth/refresh');
    expect(expired).toHaveBeenCalledTimes(2);
  });
});
