// The Chromium commands with a real peer: headless Chromium running the test
// extension, paired with the host run by olvy-invoke.
import assert from 'node:assert/strict';
import { mkdtemp, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';
import { startChromiumWithExtension } from '../lib/chromium.mjs';
import { startFixtureServer } from '../lib/fixture-server.mjs';
import { startInvoke } from '../lib/invoke.mjs';
import { freePort, until } from '../lib/system.mjs';

describe('the Chromium commands with a real browser', { timeout: 180_000 }, () => {
  let home, browser, host, pages;

  before(async () => {
    home = await mkdtemp(join(tmpdir(), 'olvy-chromium-e2e-'));
    pages = await startFixtureServer();
    const port = await freePort();
    host = await startInvoke([], { OLVY_RELAY_PORT: String(port) });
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
    browser = await startChromiumWithExtension({ home, code: code.ok, port });
    await until('the extension to link', async () => (await host.call('chromium_status')).ok?.connected, 30_000);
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
