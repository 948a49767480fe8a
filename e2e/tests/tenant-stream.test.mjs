// The window's connection to the tenant event stream, in the real window
// against the cloud stand-in: its state on the signed-in page, how it rides
// out a dropped and refusing stream, events it cannot read, and the end of
// the session when the refresh is refused.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { journalOf } from '../lib/cloud.mjs';
import { appOrigin, onSignInPage, signInThroughPage } from '../lib/page.mjs';
import { systemForSuite } from '../lib/suite.mjs';
import { sleep, until } from '../lib/system.mjs';

// The stand-in's seeded user (cloud-standin/README.md).
const user = { email: 'ada@harbour.test', password: 'standin-ada-2030' };
const streamStatus = "return document.querySelector('[data-stream-status]')?.getAttribute('data-stream-status') ?? null";

describe('the tenant event stream', { timeout: 240_000 }, () => {
  let driver;
  const system = systemForSuite({ cloud: true, keyring: true }, { ready: (started) => void (driver = started.driver) });

  const status = () => driver.executeScript(streamStatus);
  const journal = journalOf(system);
  const streamRequests = () => journal.entries('conversations.tenantStreamUrl');

  it('turns connected once the user has signed in', async () => {
    await signInThroughPage(driver, user);
    await until('the connected stream', async () => ((await status()) === 'connected' ? true : null), 20_000);
  });

  it('shows the error while the stream is refused, connects again, and waits longer each time', async () => {
    await journal.mark();
    // The desktop's action bridge holds a second connection with the same pauses,
    // so each of the two meets two refusals.
    await system.cloud('POST', '/streams/refuse', { count: 4 });
    const droppedAt = Date.now();
    await system.cloud('POST', '/streams/drop', {});
    await until('the error', async () => ((await status()) === 'error' ? true : null), 10_000);
    await until('the stream connected again', async () => ((await status()) === 'connected' ? true : null), 60_000);

    const entries = await streamRequests();
    const statuses = entries.map((e) => e.status);
    // Each reconnection refreshes the token first, and a refresh moves a stream
    // already open to the new token: when the two connections' last attempts
    // drift apart, the first one to open opens once more.
    assert.deepEqual(statuses.slice(0, 4), [503, 503, 503, 503]);
    assert.ok(
      statuses.length >= 6 && statuses.slice(4).every((s) => s === 200),
      `both connected after the refusals (${statuses})`,
    );
    // Requests less than a second apart belong to the same attempt of the two connections.
    const attempts = [];
    for (const entry of entries) {
      const at = Date.parse(entry.at);
      if (attempts.length === 0 || at - attempts.at(-1) > 1_000) attempts.push(at);
    }
    assert.equal(attempts.length, 3, `three attempts (${entries.map((e) => e.at).join(', ')})`);
    const gaps = [attempts[0] - droppedAt, attempts[1] - attempts[0], attempts[2] - attempts[1]];
    assert.ok(gaps[0] >= 2_500, `the first attempt waited (${gaps})`);
    // The first gap also holds the time the page takes to notice the drop, which a busy
    // machine stretches by seconds; between attempts only the pauses differ.
    assert.ok(gaps[1] < gaps[2], `each pause longer than the one before (${gaps})`);
  });

  it('skips an event it cannot read and handles the next one', async () => {
    await driver.executeScript(
      "window.__goals = 0; window.addEventListener('olvy-goals-changed', () => { window.__goals += 1; });",
    );
    await system.cloud('POST', '/streams/push', { event: 'subscription_changed', raw: '{"billing_mode": "byo"' });
    await system.cloud('POST', '/streams/push', { event: 'goals_changed', data: {} });
    await until('the next event', () => driver.executeScript('return window.__goals === 1 || null'), 10_000);
    assert.equal(await driver.executeScript("return localStorage.getItem('olvy_byo_setup_pending')"), null);

    await system.cloud('POST', '/streams/push', { event: 'subscription_changed', data: { billing_mode: 'byo' } });
    const pending = await until(
      'the local set-up asked for',
      () => driver.executeScript("return localStorage.getItem('olvy_byo_setup_pending')"),
      10_000,
    );
    assert.equal(pending, 'byo');
    assert.equal(await status(), 'connected');
  });

  it('signs out when the refresh after a drop is refused, and asks for no stream after that', async () => {
    await system.cloud('POST', '/refresh/refuse', {});
    await system.cloud('POST', '/streams/drop', {});
    await until('the sign-in page', () => onSignInPage(driver), 30_000);
    assert.equal(await driver.getCurrentUrl(), `${appOrigin}/login`);
    await journal.mark();
    await sleep(10_000);
    assert.deepEqual(await streamRequests(), []);
  });
});
