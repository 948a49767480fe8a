// The Chromium commands with a real peer: headless Chromium running the test
// extension, paired with the host run by olvy-invoke.
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { cp, mkdtemp, rm, writeFile } from 'node:fs/promises';
import { createServer } from 'node:net';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { createInterface } from 'node:readline';
import { after, before, describe, it } from 'node:test';
import { chromiumBinary } from '../lib/chromium.mjs';
import { startFixtureServer } from '../lib/fixture-server.mjs';
import { root } from '../lib/system.mjs';

const invokeBinary = process.env.OLVY_INVOKE ?? join(root, 'build/debug/tools/olvy-invoke');

function freePort() {
  return new Promise((done, fail) => {
    const server = createServer();
    server.once('error', fail);
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      server.close(() => done(port));
    });
  });
}

// olvy-invoke fed one line at a time; each call resolves with its answer line.
function startInvoke(env) {
  const child = spawn(invokeBinary, ['--timeout', '120'], { env, stdio: ['pipe', 'pipe', 'inherit'] });
  const waiting = [];
  const events = [];
  createInterface({ input: child.stdout }).on('line', (line) => {
    const message = JSON.parse(line);
    if ('event' in message) events.push(message);
    else if ('seq' in message) waiting.shift()?.(message);
  });
  return {
    events,
    async call(cmd, args = {}) {
      // The driving gate takes at most three actions a second.
      await new Promise((done) => setTimeout(done, 450));
      return new Promise((done) => {
        waiting.push(done);
        child.stdin.write(JSON.stringify({ cmd, args }) + '\n');
      });
    },
    // Replaces sections of the simulated machine; no answer line follows.
    scenario(sections) {
      child.stdin.write(JSON.stringify({ scenario: sections }) + '\n');
    },
    stop() {
      child.stdin.end();
      return new Promise((done) => child.once('exit', done));
    },
  };
}

const until = async (what, check, limitMs = 30_000) => {
  const deadline = Date.now() + limitMs;
  while (Date.now() < deadline) {
    const value = await check();
    if (value) return value;
    await new Promise((done) => setTimeout(done, 200));
  }
  throw new Error(`timed out waiting for ${what}`);
};

describe('the Chromium commands with a real browser', { timeout: 180_000 }, () => {
  let home, extension, browser, host, pages;

  before(async () => {
    home = await mkdtemp(join(tmpdir(), 'olvy-chromium-e2e-'));
    extension = join(home, 'extension');
    await cp(join(root, 'e2e/extension'), extension, { recursive: true });
    pages = await startFixtureServer();
    const port = await freePort();
    host = startInvoke({
      ...process.env,
      HOME: join(home, 'home'),
      XDG_CONFIG_HOME: join(home, 'config'),
      XDG_DATA_HOME: join(home, 'data'),
      XDG_CACHE_HOME: join(home, 'cache'),
      OLVY_RELAY_PORT: String(port),
    });
    // The linked browser runs on the simulated machine, so it can be granted.
    host.scenario({
      apps: [
        {
          name: 'Finder',
          bundle_id: 'com.apple.finder',
          pid: 301,
          path: '/System/Library/CoreServices/Finder.app',
          signature: 'apple',
        },
        {
          name: 'Olvy OS',
          bundle_id: 'com.vezira.app',
          pid: 302,
          path: '/Applications/Olvy OS.app',
          team: 'VZR4A7P2Q9',
        },
        {
          name: 'Google Chrome',
          bundle_id: 'com.google.Chrome',
          pid: 307,
          path: '/Applications/Google Chrome.app',
          team: 'GC8N2XK4TL',
        },
      ],
    });
    const granted = await host.call('local_grant_app', { app: 'Google Chrome' });
    assert.ok('ok' in granted, granted.err);
    const code = await host.call('chromium_pairing_code');
    assert.match(code.ok, /^\d{6}$/, code.err);
    await writeFile(join(extension, 'config.json'), JSON.stringify({ code: code.ok, port }));
    const args = [
      '--headless=new',
      `--user-data-dir=${join(home, 'profile')}`,
      `--load-extension=${extension}`,
      `--disable-extensions-except=${extension}`,
      '--no-first-run',
      '--disable-gpu',
      '--window-size=1280,800',
      'about:blank',
    ];
    if (process.getuid?.() === 0) args.push('--no-sandbox');
    browser = spawn(chromiumBinary, args, { stdio: 'ignore' });
    await until('the extension to link', async () => (await host.call('chromium_status')).ok?.connected);
  });

  after(async () => {
    browser?.kill();
    await host?.stop();
    await pages?.close();
    await rm(home, { recursive: true, force: true });
  });

  it('opens, reads, clicks with a trusted click, fills, evaluates and closes a page', async () => {
    const opened = await host.call('chromium_open_page', { url: pages.url('trusted.html'), background: false });
    assert.ok(opened.ok, opened.err);
    const { handle } = opened.ok;
    assert.match(handle, /^c-/);
    const loaded = await host.call('chromium_wait_for_load', { handle });
    assert.match(loaded.ok, /"complete"/, loaded.err);

    const read = JSON.parse((await host.call('chromium_read_page', { handle })).ok);
    assert.equal(read.title, 'Trusted fixture');
    assert.match(read.text, /Trusted clicks: 0/);

    // The button ignores scripted clicks: only the extension's trusted click counts.
    const clicked = await host.call('chromium_click', { handle, selector: '#real', native: true });
    assert.ok(clicked.ok, clicked.err);
    const click = JSON.parse(clicked.ok);
    assert.equal(click.via, 'trusted click');
    assert.match(click.clicked, /Count me/);
    const again = JSON.parse((await host.call('chromium_read_page', { handle })).ok);
    assert.match(again.text, /Trusted clicks: 1/);

    const filled = await host.call('chromium_fill', {
      handle,
      fields: JSON.stringify([{ selector: '#name', value: 'Ada' }]),
    });
    assert.ok(filled.ok, filled.err);
    const value = JSON.parse(
      (await host.call('chromium_evaluate', { handle, script: "document.getElementById('name').value" })).ok,
    );
    assert.deepEqual(value, { ok: true, result: 'Ada' });
    const title = JSON.parse((await host.call('chromium_evaluate', { handle, script: 'document.title' })).ok);
    assert.deepEqual(title, { ok: true, result: 'Trusted fixture' });

    assert.equal((await host.call('chromium_close_tab', { handle })).ok, 'Closed.');
    const listed = await host.call('chromium_list_tabs');
    assert.deepEqual(listed.ok, []);
  });
});
