// @vitest-environment node
import { http, HttpResponse } from 'msw';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { cloud, makeJwt } from '../../test/cloud';
import { ManualClock, memoryStorage } from '../../test/fakes';
import { ApiError, userMessage } from './api-error';
import { API_BASE, BASE_URL, cloudBaseUrl, createCloudClient } from './cloud-client';
import { REFRESH_TOKEN_KEY, SESSION_TOKEN_KEY } from '../page/page-storage';
import { PROACTIVE_REFRESH_MS, PROACTIVE_RETRY_MS } from './refresh';
import { createSecureStorage } from '../native/keychain';
import { AUTH_EXPIRED_EVENT, TOKEN_REFRESHED_EVENT } from '../page/window-events';

const base = 'https://cloud.test/api';

function setup(tokens: { jwt?: string | null; refresh?: string | null } = {}) {
  const initial: Record<string, string> = {};
  const jwt = tokens.jwt === undefined ? 'old-jwt' : tokens.jwt;
  const refresh = tokens.refresh === undefined ? 'old-refresh' : tokens.refresh;
  if (jwt) initial[SESSION_TOKEN_KEY] = jwt;
  if (refresh) initial[REFRESH_TOKEN_KEY] = refresh;
  const storage = memoryStorage(initial);
  const secure = createSecureStorage({
    desktop: false,
    invoke: () => Promise.reject(new Error('none')),
    storage,
    warn: () => {},
  });
  const events = new EventTarget();
  const raised: string[] = [];
  for (const name of [AUTH_EXPIRED_EVENT, TOKEN_REFRESHED_EVENT]) {
    events.addEventListener(name, () => raised.push(name));
  }
  const clock = new ManualClock();
  clock.time = 1_700_000_000_000;
  const client = createCloudClient({ apiBase: base, storage, secure, events, clock });
  return { client, storage, raised, clock, events };
}

/** A cloud where GET /thing answers 401 to every token but "new-jwt", and refresh answers `refresh`. */
function cloudWith(refresh: () => Response | Promise<Response>) {
  const seen = { refreshes: 0, things: [] as Array<string | null>, refreshBodies: [] as unknown[] };
  cloud.use(
    http.post(`${base}/auth/refresh`, async ({ request }) => {
      seen.refreshes += 1;
      seen.refreshBodies.push(await request.json());
      return refresh();
    }),
    http.get(`${base}/thing/:n`, ({ request, params }) => {
      const auth = request.headers.get('Authorization');
      seen.things.push(auth);
      return auth === 'Bearer new-jwt'
        ? HttpResponse.json({ n: params.n })
        : HttpResponse.json({ detail: 'Sign in first.' }, { status: 401 });
    }),
  );
  return seen;
}

const rotated = () => HttpResponse.json({ jwt: 'new-jwt', refresh_token: 'new-refresh' });

describe('ApiError', () => {
  it.each([
    ['a text detail, trimmed', '{"detail":"  Bad code. "}', 'Bad code.', null, null],
    ['a blank text detail is none', '{"detail":"   "}', null, null, null],
    [
      'an object detail gives code, message and data',
      '{"detail":{"code":"X","message":" m "}}',
      'm',
      'X',
      { code: 'X', message: ' m ' },
    ],
    ['an answer that is not JSON leaves the fields empty', 'Bad Gateway', null, null, null],
  ])('reads %s', (_label, body, detail, code, data) => {
    const error = new ApiError(400, body);
    expect(error.message).toBe(`API 400: ${body}`);
    expect(error.name).toBe('ApiError');
    expect([error.detail, error.code, error.data]).toEqual([detail, code, data]);
  });
});

describe('userMessage', () => {
  it.each<[string, unknown, string]>([
    ['the cloud detail first', new ApiError(400, '{"detail":"Name taken."}'), 'Name taken.'],
    ['401 without detail', new ApiError(401, ''), "You're signed out. Sign in again."],
    ['404 without detail', new ApiError(404, ''), "That's gone or was never here."],
    ['429 without detail', new ApiError(429, ''), "That's a few too many tries. Give it a moment and try again."],
    ['a 5xx', new ApiError(503, 'x'), 'Something went wrong on our side. Try again in a moment.'],
    ['another status', new ApiError(409, ''), 'Something went wrong. Try again.'],
    [
      'a failed fetch',
      new TypeError('Failed to fetch'),
      "Can't reach the server. Check your connection and try again.",
    ],
    [
      'a Safari load failure',
      new TypeError('Load failed'),
      "Can't reach the server. Check your connection and try again.",
    ],
    ['anything else', new Error('boom'), 'Something went wrong. Try again.'],
  ])('gives %s', (_label, error, sentence) => {
    expect(userMessage(error)).toBe(sentence);
  });

  it('uses the caller fallback', () => {
    expect(userMessage(new Error('x'), 'Could not save.')).toBe('Could not save.');
  });
});

describe('apiFetch', () => {
  it('addresses the stand-in by default, with the API under /api', () => {
    expect(BASE_URL).toBe('http://127.0.0.1:8420');
    expect(API_BASE).toBe(`${BASE_URL}/api`);
  });

  it.each([
    ['the host first', 'http://127.0.0.1:41234', 'https://built.example', 'http://127.0.0.1:41234'],
    ['the build without the host', undefined, 'https://built.example/', 'https://built.example'],
    ['the stand-in without either', undefined, undefined, 'http://127.0.0.1:8420'],
    ['the stand-in for empty or odd values', '', 42, 'http://127.0.0.1:8420'],
    ['the address without trailing slashes', 'http://127.0.0.1:9//', undefined, 'http://127.0.0.1:9'],
  ])('takes %s', (_label, fromHost, fromBuild, expected) => {
    expect(cloudBaseUrl(fromHost, fromBuild)).toBe(expected);
  });

  it('sends JSON with the caller headers and the bearer token', async () => {
    let headers: Headers | undefined;
    cloud.use(
      http.post(`${base}/x`, ({ request }) => {
        headers = request.headers;
        return HttpResponse.json({ ok: true });
      }),
    );
    const { client } = setup({ jwt: 'tok' });
    await expect(client.apiFetch('/x', { method: 'POST', body: '{}', headers: { 'X-Extra': '1' } })).resolves.toEqual({
      ok: true,
    });
    expect(headers?.get('Content-Type')).toBe('application/json');
    expect(headers?.get('X-Extra')).toBe('1');
    expect(headers?.get('Authorization')).toBe('Bearer tok');
  });

  it('leaves the token off, and never refreshes, for requests that need no sign-in', async () => {
    const seen = cloudWith(rotated);
    const { client } = setup();
    const failure = await client.apiFetch('/thing/1', { noAuth: true }).catch((e: unknown) => e);
    expect(failure).toMatchObject({ status: 401 });
    expect(seen.things).toEqual([null]);
    expect(seen.refreshes).toBe(0);
  });

  it('answers nothing for 204 and throws ApiError with status and text otherwise', async () => {
    cloud.use(
      http.delete(`${base}/x`, () => new HttpResponse(null, { status: 204 })),
      http.get(`${base}/x`, () => HttpResponse.json({ detail: 'Nope' }, { status: 403 })),
    );
    const { client } = setup();
    await expect(client.apiFetch('/x', { method: 'DELETE' })).resolves.toBeUndefined();
    const failure = await client.apiFetch('/x').catch((e: unknown) => e);
    expect(failure).toBeInstanceOf(ApiError);
    expect(failure).toMatchObject({ status: 403, body: '{"detail":"Nope"}', detail: 'Nope' });
  });

  it('stops a request whose signal is aborted', async () => {
    let reached = 0;
    cloud.use(
      http.get(`${base}/x`, () => {
        reached += 1;
        return HttpResponse.json({ ok: true });
      }),
    );
    const { client } = setup();
    const controller = new AbortController();
    controller.abort();
    await expect(client.apiFetch('/x', { signal: controller.signal })).rejects.toMatchObject({ name: 'AbortError' });
    expect(reached).toBe(0);
  });
});

describe('a client whose caller holds the tokens', () => {
  it('sends them as given and leaves a 401 to the caller', async () => {
    const seen = cloudWith(rotated);
    const client = createCloudClient({
      apiBase: base,
      sessionToken: () => 'held',
      refreshToken: async () => 'held-refresh',
    });
    await expect(client.apiFetch('/thing/1')).rejects.toMatchObject({ status: 401 });
    expect(seen.things).toEqual(['Bearer held']);
    expect(seen.refreshes).toBe(0);
    await expect(client.transport.refreshToken()).resolves.toBe('held-refresh');
  });
});

describe('token refresh', () => {
  it('refreshes once for three requests that meet 401 together, then retries each', async () => {
    const seen = cloudWith(rotated);
    const { client, storage, raised } = setup();
    const answers = await Promise.all([1, 2, 3].map((n) => client.apiFetch(`/thing/${n}`)));
    expect(answers).toEqual([{ n: '1' }, { n: '2' }, { n: '3' }]);
    expect(seen.refreshes).toBe(1);
    expect(seen.refreshBodies).toEqual([{ refresh_token: 'old-refresh' }]);
    expect(seen.things.filter((a) => a === 'Bearer new-jwt')).toHaveLength(3);
    expect(storage.get(SESSION_TOKEN_KEY)).toBe('new-jwt');
    expect(storage.get(REFRESH_TOKEN_KEY)).toBe('new-refresh');
    expect(raised).toEqual([TOKEN_REFRESHED_EVENT]);
  });

  it('does not refresh a retry that meets 401 again', async () => {
    let refreshes = 0;
    cloud.use(
      http.post(`${base}/auth/refresh`, () => {
        refreshes += 1;
        return rotated();
      }),
      http.get(`${base}/x`, () => HttpResponse.json({ detail: 'No.' }, { status: 401 })),
    );
    const { client } = setup();
    await expect(client.apiFetch('/x')).rejects.toMatchObject({ name: 'ApiError', status: 401 });
    expect(refreshes).toBe(1);
  });

  it('ends the session when the cloud refuses the refresh with its own reason', async () => {
    cloudWith(() => HttpResponse.json({ detail: 'This session has ended.' }, { status: 401 }));
    const { client, storage, raised } = setup();
    await expect(client.apiFetch('/thing/1')).rejects.toMatchObject({ status: 401 });
    expect(storage.get(SESSION_TOKEN_KEY)).toBeNull();
    await vi.waitFor(() => expect(storage.get(REFRESH_TOKEN_KEY)).toBeNull());
    expect(raised).toEqual([AUTH_EXPIRED_EVENT]);
  });

  it('keeps the session through bare 401s for 90 s, then ends it', async () => {
    cloudWith(() => new HttpResponse(null, { status: 401 }));
    const { client, clock } = setup();
    const outcomes: string[] = [];
    for (const wait of [0, 30_000, 30_000, 35_000]) {
      clock.time += wait;
      outcomes.push(await client.tryRefreshToken());
    }
    // At 0, 30, 60 s: still "network"; at 95 s after the first: over.
    expect(outcomes).toEqual(['network', 'network', 'network', 'invalid']);
  });

  it('forgets an earlier bare 401 after a refresh that worked', async () => {
    let answer = () => new HttpResponse(null, { status: 401 });
    cloudWith(() => answer());
    const { client, clock } = setup();
    expect(await client.tryRefreshToken()).toBe('network');
    answer = rotated;
    clock.time += 60_000;
    expect(await client.tryRefreshToken()).toBe('ok');
    answer = () => new HttpResponse(null, { status: 401 });
    clock.time += 60_000;
    expect(await client.tryRefreshToken()).toBe('network');
  });

  it.each<[string, () => Response, string]>([
    ['a server error', () => new HttpResponse('down', { status: 502 }), 'network'],
    ['an unreadable body', () => new HttpResponse('not json', { status: 200 }), 'network'],
    ['an answer without tokens', () => HttpResponse.json({ jwt: 'only' }), 'network'],
    ['a transport failure', () => HttpResponse.error(), 'network'],
  ])('answers "network" for %s and keeps the tokens', async (_label, answer, outcome) => {
    cloudWith(answer);
    const { client, storage } = setup();
    expect(await client.tryRefreshToken()).toBe(outcome);
    expect([storage.get(SESSION_TOKEN_KEY), storage.get(REFRESH_TOKEN_KEY)]).toEqual(['old-jwt', 'old-refresh']);
  });

  it('answers "invalid" without a request when no refresh token is kept', async () => {
    const seen = cloudWith(rotated);
    const { client } = setup({ refresh: null });
    expect(await client.tryRefreshToken()).toBe('invalid');
    expect(seen.refreshes).toBe(0);
  });

  it('stores both new tokens before telling the page', async () => {
    cloudWith(rotated);
    const { client, storage, events } = setup();
    const stored: Array<[string | null, string | null]> = [];
    events.addEventListener(TOKEN_REFRESHED_EVENT, () =>
      stored.push([storage.get(SESSION_TOKEN_KEY), storage.get(REFRESH_TOKEN_KEY)]),
    );
    expect(await client.tryRefreshToken()).toBe('ok');
    expect(stored).toEqual([['new-jwt', 'new-refresh']]);
  });

  it.each<[string, number, number]>([
    ['a token 29 s from expiry is refreshed first', 29, 1],
    ['a token 31 s from expiry is sent as it is', 31, 0],
  ])('%s', async (_label, secondsLeft, refreshes) => {
    const seen = cloudWith(rotated);
    cloud.use(http.get(`${base}/plain`, () => HttpResponse.json({})));
    const { client, clock, storage } = setup();
    storage.set(SESSION_TOKEN_KEY, makeJwt({ exp: clock.now() / 1000 + secondsLeft }));
    await client.apiFetch('/plain');
    expect(seen.refreshes).toBe(refreshes);
  });

  it.each<[string, string | null]>([
    ['no token', null],
    ['an undecodable token', 'not-a-jwt'],
    ['a token without exp', makeJwt({ sub: 'u' })],
  ])('does not count %s as stale', (_label, token) => {
    const { client } = setup({ jwt: token });
    expect(client.jwtIsStale()).toBe(false);
  });
});

describe('proactive refresh', () => {
  it('runs every 55 minutes, retries after 30 s on a network failure and stops on a refusal', async () => {
    let answer: () => Response = rotated;
    const seen = cloudWith(() => answer());
    const { client, clock } = setup();
    client.startProactiveRefresh();
    expect(clock.pending()).toEqual([PROACTIVE_REFRESH_MS]);

    clock.advance(PROACTIVE_REFRESH_MS);
    await vi.waitFor(() => expect(clock.pending()).toEqual([PROACTIVE_REFRESH_MS]));
    expect(seen.refreshes).toBe(1);

    answer = () => new HttpResponse('down', { status: 503 });
    clock.advance(PROACTIVE_REFRESH_MS);
    await vi.waitFor(() => expect(clock.pending()).toEqual([PROACTIVE_RETRY_MS]));

    answer = () => HttpResponse.json({ detail: 'Ended.' }, { status: 401 });
    clock.advance(PROACTIVE_RETRY_MS);
    await vi.waitFor(() => expect(seen.refreshes).toBe(3));
    await new Promise((resolve) => setTimeout(resolve, 10));
    expect(clock.pending()).toEqual([]);
  });

  it('arms nothing once stopped, even when a refresh settles afterwards', async () => {
    let release: (() => void) | null = null;
    const seen = cloudWith(() => new Promise<Response>((resolve) => (release = () => resolve(rotated()))));
    const { client, clock, raised } = setup();
    client.startProactiveRefresh();
    clock.advance(PROACTIVE_REFRESH_MS);
    await vi.waitFor(() => expect(release).not.toBeNull());
    client.stopProactiveRefresh();
    release!();
    await vi.waitFor(() => expect(raised).toEqual([TOKEN_REFRESHED_EVENT]));
    // Let the timer's own continuation run before looking.
    await new Promise((resolve) => setTimeout(resolve, 10));
    expect(seen.refreshes).toBe(1);
    expect(clock.pending()).toEqual([]);
  });
});

describe('wake refresh', () => {
  it('refreshes when the page becomes visible with a refresh token, and re-arms the timer', async () => {
    const seen = cloudWith(rotated);
    const storage = memoryStorage({ [SESSION_TOKEN_KEY]: 'old-jwt', [REFRESH_TOKEN_KEY]: 'old-refresh' });
    const secure = createSecureStorage({
      desktop: false,
      invoke: () => Promise.reject(new Error('none')),
      storage,
      warn: () => {},
    });
    const page = Object.assign(new EventTarget(), { visibilityState: 'hidden' });
    const clock = new ManualClock();
    const client = createCloudClient({
      apiBase: base,
      storage,
      secure,
      clock,
      events: new EventTarget(),
      visibility: page,
    });
    client.startWakeRefresh();
    client.startWakeRefresh();

    page.dispatchEvent(new Event('visibilitychange'));
    page.visibilityState = 'visible';
    page.dispatchEvent(new Event('visibilitychange'));
    await vi.waitFor(() => expect(clock.pending()).toEqual([PROACTIVE_REFRESH_MS]));
    // Installed once although started twice; the hidden change asked nothing.
    expect(seen.refreshes).toBe(1);

    storage.remove(REFRESH_TOKEN_KEY);
    client.stopProactiveRefresh();
    page.dispatchEvent(new Event('visibilitychange'));
    await new Promise((resolve) => setTimeout(resolve, 10));
    expect(seen.refreshes).toBe(1);
    expect(clock.pending()).toEqual([]);
  });
});

describe('upload with progress', () => {
  class FakeRequest {
    static last: FakeRequest | undefined;
    headers: Record<string, string> = {};
    upload: { onprogress?: (e: { lengthComputable: boolean; loaded: number; total: number }) => void } = {};
    onload?: () => void;
    onerror?: () => void;
    onabort?: () => void;
    status = 0;
    responseText = '';
    url = '';
    constructor() {
      FakeRequest.last = this;
    }
    open(_method: string, url: string) {
      this.url = url;
    }
    setRequestHeader(name: string, value: string) {
      this.headers[name] = value;
    }
    send() {}
  }

  afterEach(() => vi.unstubAllGlobals());

  async function start() {
    vi.stubGlobal('XMLHttpRequest', FakeRequest);
    FakeRequest.last = undefined;
    const { client } = setup({ jwt: 'tok' });
    const fractions: number[] = [];
    const pending = client.apiUploadWithProgress('/files/upload', new FormData(), (f) => fractions.push(f));
    await vi.waitFor(() => expect(FakeRequest.last).toBeDefined());
    return { pending, request: FakeRequest.last as unknown as FakeRequest, fractions };
  }

  it('reports fractions only when the total is known, capped at 1', async () => {
    const { pending, request, fractions } = await start();
    expect(request.url).toBe(`${base}/files/upload`);
    expect(request.headers).toEqual({ Authorization: 'Bearer tok' });
    request.upload.onprogress?.({ lengthComputable: false, loaded: 5, total: 0 });
    request.upload.onprogress?.({ lengthComputable: true, loaded: 5, total: 10 });
    request.upload.onprogress?.({ lengthComputable: true, loaded: 12, total: 10 });
    request.status = 200;
    request.responseText = '{"id":"f1"}';
    request.onload?.();
    await expect(pending).resolves.toEqual({ id: 'f1' });
    expect(fractions).toEqual([0.5, 1]);
  });

  it.each([
    [
      'a refusal',
      (r: FakeRequest) => ((r.status = 413), (r.responseText = 'too big'), r.onload?.()),
      'API 413: too big',
    ],
    ['a transport failure', (r: FakeRequest) => r.onerror?.(), 'Network request failed'],
    ['an abort', (r: FakeRequest) => r.onabort?.(), 'Upload aborted'],
  ])('fails on %s', async (_label, finish, message) => {
    const { pending, request } = await start();
    finish(request);
    await expect(pending).rejects.toThrow(message);
  });
});
