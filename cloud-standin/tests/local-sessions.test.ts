import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { startTestStandin, type TestStandin } from './support/standin';

const juno = '3f6c1a52-8d2e-4b7a-9c11-5e0d4f7a2b01';

interface StartData {
  system_prompt: string;
  connection: { mode: string };
  api_base_url: string;
  jwt_token: string;
}

describe('local session start data and the MCP endpoint', () => {
  let t: TestStandin;
  let logged: string[];

  beforeEach(async () => {
    logged = [];
    t = await startTestStandin({ log: (line) => void logged.push(line) });
    await t.signIn();
  });
  afterEach(() => t.close());

  const mcp = (query: string, bearer: string | null, body: unknown = { jsonrpc: '2.0', id: 1, method: 'tools/list' }) =>
    t.raw(`/api/mcp/message${query}`, {
      method: 'POST',
      headers: {
        'Content-Type': 'application/json',
        ...(bearer === null ? {} : { Authorization: `Bearer ${bearer}` }),
      },
      body: JSON.stringify(body),
    });

  const mcpJournal = async () =>
    (await t.control('/journal?operation=mcp.message')).body.entries as Array<Record<string, unknown>>;

  it("answers a companion's persona, a local connection, its own origin and a tool bearer", async () => {
    const start = await t.api.byoSub.sessionInit<StartData>(juno);
    expect(start).toMatchObject({
      system_prompt: 'You research questions thoroughly. You cite what you find.',
      connection: { mode: 'local' },
      api_base_url: t.running.url,
    });
    const claims = JSON.parse(Buffer.from(start.jwt_token.split('.')[1]!, 'base64url').toString()) as Record<
      string,
      unknown
    >;
    expect(claims).toMatchObject({ typ: 'tool' });
    expect(typeof claims.exp).toBe('number');
  });

  it('refuses an unknown companion', async () => {
    await expect(t.api.byoSub.sessionInit('nobody')).rejects.toMatchObject({ status: 404 });
    await expect(t.api.byoSub.compactionBootstrap('nobody')).rejects.toMatchObject({ status: 404 });
  });

  it('refuses start data without sign-in', async () => {
    t.session.jwt = null;
    t.session.refresh = null;
    const response = await t.raw(`/api/byo-sub/session-init/${juno}`);
    expect(response.status).toBe(401);
  });

  it('answers the handoff the control interface set, empty until then', async () => {
    expect(await t.api.byoSub.compactionBootstrap(juno, 'c1')).toEqual({ summary: '', chars: 0, source: 'none' });
    const set = await t.control('/compaction-bootstrap', {
      method: 'PUT',
      body: { summary: 'We planned the trip.', chars: 1200, source: 'transcript' },
    });
    expect(set.status).toBe(200);
    expect(await t.api.byoSub.compactionBootstrap(juno)).toEqual({
      summary: 'We planned the trip.',
      chars: 1200,
      source: 'transcript',
    });
    await t.control('/reset', { method: 'POST' });
    await t.signIn();
    expect(await t.api.byoSub.compactionBootstrap(juno)).toMatchObject({ summary: '' });
  });

  it.each([
    ['no summary', { chars: 3 }],
    ['a negative length', { summary: 'x', chars: -1 }],
    ['a source that is not text', { summary: 'x', source: 4 }],
  ])('refuses a handoff with %s', async (_name, body) => {
    expect((await t.control('/compaction-bootstrap', { method: 'PUT', body })).status).toBe(400);
  });

  it("takes the start data's bearer at the MCP endpoint and journals the ids, never the bearer", async () => {
    const { jwt_token: bearer } = await t.api.byoSub.sessionInit<StartData>(juno);
    const answer = await mcp(`?helper_id=${juno}&conversation_id=c%2F1`, bearer);
    expect(answer.status).toBe(200);
    expect(await answer.json()).toEqual({ jsonrpc: '2.0', id: 1, result: { tools: [] } });
    const entries = await mcpJournal();
    expect(entries).toEqual([
      expect.objectContaining({
        method: 'POST',
        path: '/mcp/message',
        query: { helper_id: juno, conversation_id: 'c/1' },
        body: { method: 'tools/list' },
        status: 200,
        bearer_valid: true,
      }),
    ]);
    expect(JSON.stringify(entries)).not.toContain(bearer);
    expect(logged.filter((line) => line.includes('/mcp/'))).toEqual(['POST /api/mcp/message 200']);
  });

  it.each([
    ['no bearer', () => null],
    ['a bearer that is not a token', () => 'not-a-token'],
    ['a session token, which is not a tool bearer', (t: TestStandin) => t.session.jwt],
  ])('answers 401 to %s and journals it as invalid', async (_name, bearerOf) => {
    const bearer = bearerOf(t);
    const answer = await mcp(`?helper_id=${juno}`, bearer);
    expect(answer.status).toBe(401);
    const entries = await mcpJournal();
    expect(entries).toEqual([
      expect.objectContaining({ query: { helper_id: juno }, status: 401, bearer_valid: false }),
    ]);
    if (bearer) expect(JSON.stringify(entries)).not.toContain(bearer);
  });

  it('stops taking a tool bearer once the session tokens are refused', async () => {
    const { jwt_token: bearer } = await t.api.byoSub.sessionInit<StartData>(juno);
    await t.control('/session-tokens/refuse', { method: 'POST' });
    expect((await mcp('', bearer)).status).toBe(401);
  });

  it.each([
    ['initialize', { jsonrpc: '2.0', id: 7, method: 'initialize', params: {} }, 200, 'result'],
    ['an unknown method', { jsonrpc: '2.0', id: 8, method: 'tools/call' }, 200, 'error'],
    ['a notification', { jsonrpc: '2.0', method: 'notifications/initialized' }, 202, null],
    ['a body that is not a request', ['x'], 400, 'error'],
  ])('answers %s as JSON-RPC', async (_name, body, status, key) => {
    const { jwt_token: bearer } = await t.api.byoSub.sessionInit<StartData>(juno);
    const answer = await mcp('', bearer, body);
    expect(answer.status).toBe(status);
    if (key !== null) expect(Object.keys((await answer.json()) as object)).toContain(key);
  });
});
