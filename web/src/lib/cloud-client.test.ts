import { afterEach, describe, expect, it, vi } from 'vitest';
import { API_BASE, ApiError, BASE_URL, createCloudClient } from './cloud-client';

describe('ApiError', () => {
  it.each([
    ['a text detail, trimmed', '{"detail":"  Bad code. "}', 'Bad code.', null, null],
    ['a blank text detail is none', '{"detail":"   "}', null, null, null],
    ['an object detail gives code, message and data', '{"detail":{"code":"X","message":" m "}}', 'm', 'X', { code: 'X', message: ' m ' }],
    ['an answer that is not JSON leaves the fields empty', 'Bad Gateway', null, null, null],
  ])('reads %s', (_label, body, detail, code, data) => {
    const error = new ApiError(400, body);
    expect(error.message).toBe(`API 400: ${body}`);
    expect(error.name).toBe('ApiError');
    expect([error.detail, error.code, error.data]).toEqual([detail, code, data]);
  });
});

describe('cloud client', () => {
  function clientWith(response: Response, token: string | null = 'tok') {
    const fetch = vi.fn(async (_input: string | URL | Request, _init?: RequestInit) => response);
    const client = createCloudClient({ apiBase: 'https://cloud.test/api', sessionToken: () => token, fetch });
    return { client, fetch };
  }

  it('addresses the stand-in by default, with the API under /api', () => {
    expect(BASE_URL).toBe('http://127.0.0.1:8420');
    expect(API_BASE).toBe(`${BASE_URL}/api`);
  });

  it('sends JSON with the caller headers and the bearer token', async () => {
    const { client, fetch } = clientWith(new Response('{"ok":true}', { status: 200 }));
    await expect(
      client.apiFetch('/x', { method: 'POST', body: '{}', headers: { 'X-Extra': '1' } }),
    ).resolves.toEqual({ ok: true });
    const [url, init] = fetch.mock.calls[0] ?? [];
    expect(url).toBe('https://cloud.test/api/x');
    expect(init?.headers).toEqual({ 'Content-Type': 'application/json', 'X-Extra': '1', Authorization: 'Bearer tok' });
  });

  it('leaves the token off requests that need no sign-in', async () => {
    const { client, fetch } = clientWith(new Response('{}', { status: 200 }));
    await client.apiFetch('/auth/login', { method: 'POST', noAuth: true });
    expect(fetch.mock.calls[0]?.[1]?.headers).toEqual({ 'Content-Type': 'application/json' });
  });

  it('answers nothing for 204', async () => {
    const { client } = clientWith(new Response(null, { status: 204 }));
    await expect(client.apiFetch('/x', { method: 'DELETE' })).resolves.toBeUndefined();
  });

  it('fails with ApiError carrying status and answer text', async () => {
    const { client } = clientWith(new Response('{"detail":"Nope"}', { status: 403 }));
    const failure = await client.apiFetch('/x').catch((error: unknown) => error);
    expect(failure).toBeInstanceOf(ApiError);
    expect(failure).toMatchObject({ status: 403, body: '{"detail":"Nope"}', detail: 'Nope' });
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

  function start() {
    vi.stubGlobal('XMLHttpRequest', FakeRequest);
    const client = createCloudClient({ apiBase: 'https://cloud.test/api', sessionToken: () => 'tok' });
    const fractions: number[] = [];
    const pending = client.apiUploadWithProgress('/files/upload', new FormData(), (f) => fractions.push(f));
    const request = FakeRequest.last as FakeRequest;
    return { pending, request, fractions };
  }

  it('reports fractions only when the total is known, capped at 1', async () => {
    const { pending, request, fractions } = start();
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
    ['a refusal', (r: FakeRequest) => ((r.status = 413), (r.responseText = 'too big'), r.onload?.()), 'API 413: too big'],
    ['a transport failure', (r: FakeRequest) => r.onerror?.(), 'Network request failed'],
    ['an abort', (r: FakeRequest) => r.onabort?.(), 'Upload aborted'],
  ])('fails on %s', async (_label, finish, message) => {
    const { pending, request } = start();
    finish(request);
    await expect(pending).rejects.toThrow(message);
  });
});
