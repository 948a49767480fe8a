// The host's Claude Code bridge against the real tool, pinned in package.json
// beside this file, so the Claude Code stand-in cannot drift from it unseen.
// The tool talks to a model-API stand-in (model-api.mjs) through
// ANTHROPIC_BASE_URL and gets its key from an apiKeyHelper in a private home's
// user settings (the host's environment filter drops *API_KEY* names). The
// cases run through olvy-invoke, the debug host's dispatcher without a window.
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { mkdir, mkdtemp, readdir, readFile, rm, symlink, writeFile } from 'node:fs/promises';
import { createRequire } from 'node:module';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { createInterface } from 'node:readline';
import { after, before, describe, it } from 'node:test';
import { startInvoke } from '../lib/invoke.mjs';
import { freePort, processRuns, startCloud, until } from '../lib/system.mjs';
import { startModelApi } from './model-api.mjs';

const manifest = JSON.parse(await readFile(new URL('./package.json', import.meta.url), 'utf8'));
const pinned = manifest.dependencies['@anthropic-ai/claude-code'];
// The native program ships in a package per platform; the bridge accepts a
// program named `claude` only, which that one is (the wrapper's is not).
const toolProgram = join(
  dirname(
    createRequire(import.meta.url).resolve(
      `@anthropic-ai/claude-code-${process.platform}-${process.arch}/package.json`,
    ),
  ),
  'claude',
);

// The stand-in's seeded user and companions (cloud-standin/data/seed.json).
const user = { email: 'ada@harbour.test', password: 'standin-ada-2030', device_id: 'real-claude-stage' };
const juno = '3f6c1a52-8d2e-4b7a-9c11-5e0d4f7a2b01';
const pax = '9b2e7d14-6a3f-4e88-b5c2-1d9f0e3a7c02';
const junoChat = '6f8b0d2c-3e5a-4b7c-9d1f-2a4b6c8e0f02';

let scratch;
let api;
let cloud;
let cloudOrigin;
const hosts = [];

/** The tool's environment: the model API, no traffic elsewhere, two retries of a failed call (the default is ten). */
const toolEnv = () => ({
  ANTHROPIC_BASE_URL: api.origin,
  DISABLE_AUTOUPDATER: '1',
  CLAUDE_CODE_DISABLE_NONESSENTIAL_TRAFFIC: '1',
  CLAUDE_CODE_MAX_RETRIES: '2',
});

/** olvy-invoke with the real tool first on its PATH; with `key`, the tool's private home holds the apiKeyHelper. */
async function startHost({ key }) {
  const own = await mkdtemp(join(scratch, 'host-'));
  const bin = join(own, 'bin');
  const runtime = join(own, 'run');
  await mkdir(bin);
  await mkdir(runtime, { mode: 0o700 });
  await symlink(toolProgram, join(bin, 'claude'));
  const host = await startInvoke([], {
    ...toolEnv(),
    PATH: `${bin}:${process.env.PATH}`,
    XDG_RUNTIME_DIR: runtime,
  });
  hosts.push(host);
  if (key) {
    await mkdir(join(host.home, '.claude'), { recursive: true });
    await writeFile(
      join(host.home, '.claude', 'settings.json'),
      JSON.stringify({ apiKeyHelper: 'echo sk-standin-key' }),
    );
  }
  return { ...host, bin, runtime };
}

/** The process ids the host recorded for its tool processes, one per launch. */
async function launched(host) {
  const text = await readFile(join(host.home, '.olvy-os-claude-pids'), 'utf8').catch(() => '');
  return text.split('\n').filter(Boolean).map(Number);
}

/** A command's answer; a refusal fails the test with the host's sentence. */
async function ask(host, cmd, args = {}) {
  const line = await host.call(cmd, args);
  if ('err' in line) throw new Error(`${cmd}: ${line.err}`);
  return line.ok;
}

const tokensOf = (host, messageId) =>
  host.events
    .filter((e) => e.event === 'byo_sub_token' && e.payload.message_id === messageId)
    .map((e) => e.payload.token)
    .join('');

/** The model-API request that carried `text` in its last user message. */
const requestWith = (text) => api.journal.find((entry) => entry.user_text.includes(text));

async function signIn() {
  const login = await fetch(`${cloudOrigin}/api/auth/login`, {
    method: 'POST',
    headers: { 'Content-Type': 'application/json' },
    body: JSON.stringify(user),
  });
  assert.equal(login.status, 200);
  return (await login.json()).jwt;
}

/** A companion's start data, as the interface fetches it: the cloud's origin and a bearer for its MCP endpoint. */
async function sessionInit(helperId) {
  const response = await fetch(`${cloudOrigin}/api/byo-sub/session-init/${helperId}`, {
    headers: { Authorization: `Bearer ${await signIn()}` },
  });
  assert.equal(response.status, 200);
  return response.json();
}

/** The first line the tool prints when started by hand with `mcpConfig`: its system/init. */
async function initLine(home, mcpConfig) {
  const child = spawn(
    toolProgram,
    ['-p', 'hello', '--output-format', 'stream-json', '--verbose', '--mcp-config', mcpConfig],
    {
      cwd: home,
      env: { PATH: process.env.PATH, HOME: home, ...toolEnv() },
      stdio: ['ignore', 'pipe', 'ignore'],
    },
  );
  try {
    for await (const line of createInterface({ input: child.stdout })) {
      const parsed = JSON.parse(line);
      if (parsed.type === 'system' && parsed.subtype === 'init') return parsed;
    }
    return null;
  } finally {
    child.kill('SIGKILL');
  }
}

describe(`the bridge on the real Claude Code tool ${pinned}`, { timeout: 240_000 }, () => {
  let keyed;

  before(async () => {
    scratch = await mkdtemp(join(tmpdir(), 'olvy-real-claude-'));
    api = await startModelApi();
    cloudOrigin = `http://127.0.0.1:${await freePort()}`;
    cloud = await startCloud('ignore', undefined, cloudOrigin);
    keyed = await startHost({ key: true });
  });

  after(async () => {
    for (const host of hosts) await host.stop();
    cloud?.process.kill();
    await api?.close();
    if (scratch) await rm(scratch, { recursive: true, force: true });
  });

  it('finds the tool, reads its version and a signed-out login', async () => {
    const host = await startHost({ key: false });
    const detected = await ask(host, 'detect_claude_code');
    assert.equal(detected.found, true);
    assert.equal(detected.binary_path, join(host.bin, 'claude'));
    assert.equal(detected.version, `${pinned} (Claude Code)`);

    const connection = await ask(host, 'test_claude_connection');
    assert.equal(connection.success, true, connection.error);
    assert.equal(connection.version, `${pinned} (Claude Code)`);
    console.log(`real Claude Code: ${connection.version}`);

    assert.deepEqual(await ask(host, 'get_claude_auth'), {
      authenticated: false,
      subscription_type: null,
      rate_limit_tier: null,
      account_email: null,
      expires_at: null,
      token_valid: false,
    });
    const signedIn = await ask(keyed, 'get_claude_auth');
    assert.equal(signedIn.authenticated, true, 'the key helper counts as a login');
  });

  it('fails a turn without a key with the login error and leaves no process', async () => {
    const host = await startHost({ key: false });
    const before = api.journal.length;
    const answer = await ask(host, 'run_prompt', {
      systemPrompt: '',
      userContent: 'Are you there?',
      messageId: 'no-key-1',
      helperId: juno,
    });
    assert.equal(answer.success, false);
    assert.match(answer.error, /Please run \/login/);
    const authError = host.events.find((e) => e.event === 'byo_auth_error');
    assert.deepEqual(authError?.payload, { message_id: 'no-key-1', error: answer.error });
    assert.deepEqual(await ask(host, 'get_warm_sessions'), []);
    const pids = await launched(host);
    assert.equal(pids.length, 1);
    await until('the tool process gone', async () => !(await processRuns(pids[0])), 10_000);
    assert.equal(api.journal.length, before, 'the tool called no model without a key');
  });

  it('runs two turns of one companion on one process, streaming each', async () => {
    for (const [messageId, question] of [
      ['turn-1', 'What is the first question?'],
      ['turn-2', 'And the second one?'],
    ]) {
      const answer = await ask(keyed, 'run_prompt', {
        systemPrompt: 'You are Juno, a careful researcher.',
        userContent: question,
        messageId,
        helperId: juno,
      });
      assert.equal(answer.success, true, answer.error);
      const request = requestWith(question);
      assert.ok(request, `the model was asked "${question}"`);
      assert.equal(request.api_key, 'sk-standin-key');
      assert.equal(answer.result_text, request.reply);
      assert.equal(tokensOf(keyed, messageId), request.reply, 'the reply streamed as tokens under its message id');
      assert.deepEqual(await ask(keyed, 'get_warm_sessions'), [juno]);
    }
    const pids = await launched(keyed);
    assert.equal(pids.length, 1, 'one process served the bootstrap and both turns');
    assert.ok(await processRuns(pids[0]));
  });

  it('compacts a warm companion onto a new process and kills it', async () => {
    const [old] = await launched(keyed);
    assert.equal(
      await ask(keyed, 'compact_session', { helperId: juno, summary: '  Two questions were asked.\n' }),
      true,
    );
    assert.ok(requestWith('[PRIOR SESSION SUMMARY]\nTwo questions were asked.\n[END PRIOR SESSION SUMMARY]'));
    const pids = await launched(keyed);
    assert.equal(pids.length, 2);
    await until('the old process gone', async () => !(await processRuns(old)), 10_000);
    assert.deepEqual(await ask(keyed, 'get_warm_sessions'), [juno]);

    const next = await ask(keyed, 'run_prompt', {
      systemPrompt: 'You are Juno, a careful researcher.',
      userContent: 'After the summary?',
      messageId: 'turn-3',
      helperId: juno,
    });
    assert.equal(next.result_text, requestWith('After the summary?').reply);
    assert.equal((await launched(keyed)).length, 2, 'the replacement served the turn');

    assert.equal(await ask(keyed, 'kill_session', { helperId: juno }), true);
    assert.deepEqual(await ask(keyed, 'get_warm_sessions'), []);
    await until('the replacement gone', async () => !(await processRuns(pids[1])), 10_000);
  });

  it("reaches the cloud's tool server with the companion's bearer", async () => {
    const start = await sessionInit(pax);
    assert.equal(start.api_base_url, cloudOrigin);
    const answer = await ask(keyed, 'run_prompt', {
      systemPrompt: start.system_prompt,
      userContent: 'Which tools do you have?',
      messageId: 'mcp-1',
      helperId: pax,
      apiBaseUrl: start.api_base_url,
      jwtToken: start.jwt_token,
      conversationId: junoChat,
    });
    assert.equal(answer.success, true, answer.error);
    const calls = await until(
      'the tool server called',
      async () => {
        const { entries } = await cloud.control('GET', '/journal?operation=mcp.message');
        return entries.some((e) => e.body?.method === 'tools/list') ? entries : null;
      },
      10_000,
    );
    assert.ok(calls.every((e) => e.bearer_valid && e.query.helper_id === pax && e.query.conversation_id === junoChat));
    assert.ok(calls.some((e) => e.body?.method === 'initialize' && e.status === 200));
    const seen = calls.map((e) => `${e.body?.method ?? '(none)'} ${e.status}`);
    console.log(`the tool's calls to the tool server: ${seen.join(', ')}`);
    assert.ok(
      calls.every((e) => e.status < 500),
      seen.join(', '),
    );

    // The host's own configuration file, while the session is warm, as the tool reads it at start.
    const folders = (await readdir(keyed.runtime)).filter((name) => name.startsWith('olvy-mcp-'));
    assert.equal(folders.length, 1);
    const init = await initLine(keyed.home, join(keyed.runtime, folders[0], '.mcp.json'));
    assert.equal(init?.mcp_servers.find((server) => server.name === 'olvy-tools')?.status, 'connected');
  });

  it('ends a turn with a clear error when the model API fails on every call', async () => {
    const turn = (userContent, messageId) =>
      ask(keyed, 'run_prompt', { systemPrompt: '', userContent, messageId, helperId: 'failing' });
    const warm = await turn('', 'warm');
    assert.equal(warm.success, true, warm.error);
    api.fail(true);
    try {
      const answer = await turn('Still there?', 'fail-1');
      assert.equal(answer.success, false);
      assert.match(answer.error, /^API Error: 500\b/);
      assert.ok(!(await ask(keyed, 'get_warm_sessions')).includes('failing'), 'the failed session was ended');
    } finally {
      api.fail(false);
    }
  });
});
