// Signing in, staying signed in, token refresh and the tenant stream, in the
// real window against the cloud stand-in.
import assert from 'node:assert/strict';
import { readFile } from 'node:fs/promises';
import { describe, it } from 'node:test';
import { journalOf } from '../lib/cloud.mjs';
import { installBridge, invoke, logOut, onSignInPage, signedInName, typeSignIn, untilSignedInAs } from '../lib/page.mjs';
import { systemForSuite } from '../lib/suite.mjs';
import { cloudOrigin, sleep, until } from '../lib/system.mjs';

const appOrigin = 'olvy://localhost';
// The stand-in's seeded user (cloud-standin/README.md).
const user = { email: 'ada@harbour.test', password: 'standin-ada-2030' };
const streamStatus = "document.querySelector('[data-stream-status]')?.getAttribute('data-stream-status')";

describe('the signed-in session', { timeout: 240_000 }, () => {
  let driver;
  const system = systemForSuite({ cloud: true, keyring: true }, { ready: (started) => { driver = started.driver; } });

  const journal = journalOf(system);

  // Every session token the page has held, for the log check at the end.
  const tokens = new Set();
  const noteToken = async () => {
    const token = await driver.executeScript("return localStorage.getItem('olvy_jwt')");
    if (token) tokens.add(token);
  };

  // True once the journal has not grown for a second.
  let lastLength = -1;
  const quiet = async () => {
    const { length } = await journal.entries();
    const still = length === lastLength;
    lastLength = length;
    if (!still) await sleep(1_000);
    return still;
  };

  it('signs in with the seeded user', async () => {
    await until('the sign-in page', () => onSignInPage(driver), 20_000);
    await typeSignIn(driver, user);
    await until('the signed-in page', async () => (await driver.getCurrentUrl()) === `${appOrigin}/`, 20_000);
    assert.equal(await signedInName(driver), 'Ada Test');
    assert.equal((await journal.entries('auth.login')).length, 1);
    await noteToken();
  });

  it('stays signed in across a reload, with the refresh token back from the keychain', async () => {
    await driver.navigate().refresh();
    await untilSignedInAs(driver, 'Ada Test');
    assert.equal(await driver.getCurrentUrl(), `${appOrigin}/`);
    assert.equal((await journal.entries('auth.login')).length, 1, 'no second sign-in');
  });

  it('reconnects the tenant stream after the cloud drops it', async () => {
    await until('the open stream', async () => ((await driver.executeScript(`return ${streamStatus}`)) === 'connected' ? true : null), 20_000);
    await system.cloud('POST', '/streams/drop', {});
    await until('the reconnecting stream', async () => ((await driver.executeScript(`return ${streamStatus}`)) !== 'connected' ? true : null), 10_000);
    await until('the stream open again', async () => ((await driver.executeScript(`return ${streamStatus}`)) === 'connected' ? true : null), 30_000);
    await noteToken();
  });

  it('refreshes an expired session once for several calls at the same time', async () => {
    const refreshesBefore = (await journal.entries('auth.refresh')).length;
    // A token the cloud no longer accepts, which the page still thinks is valid.
    await driver.executeScript(`
      const token = localStorage.getItem('olvy_jwt');
      const last = token.slice(-1) === 'A' ? 'B' : 'A';
      localStorage.setItem('olvy_jwt', token.slice(0, -1) + last);`);
    // A reload asks the cloud several things at once.
    await driver.navigate().refresh();
    await until(
      'the counts after the refresh',
      async () => ((await journal.entries('auth.refresh')).length > refreshesBefore ? true : null),
      20_000,
    );
    await until(
      'the team in the switcher',
      () => driver.executeScript("return document.querySelectorAll('[data-world-switcher] [role=\"tab\"]').length >= 4 || null"),
      20_000,
    );
    assert.equal((await journal.entries('auth.refresh')).length, refreshesBefore + 1);
    await noteToken();
  });

  it('signs out to the sign-in page when the cloud refuses the refresh', async () => {
    await system.cloud('POST', '/refresh/refuse', {});
    await system.cloud('POST', '/streams/drop', {});
    await until('the sign-in page', () => onSignInPage(driver), 30_000);
    assert.equal(await driver.getCurrentUrl(), `${appOrigin}/login`);
    assert.equal(await driver.executeScript("return localStorage.getItem('olvy_jwt')"), null);
  });

  it('revokes the refresh token on sign-out although the cloud refuses the session token', async () => {
    await until('the sign-in page', () => onSignInPage(driver), 20_000);
    await typeSignIn(driver, user);
    await until('the signed-in page', async () => (await driver.getCurrentUrl()) === `${appOrigin}/`, 20_000);
    await installBridge(driver);
    await noteToken();
    const refreshToken = await until(
      'the refresh token in the keychain',
      async () => (await invoke(driver, 'keychain_get', { key: 'olvy_refresh' })).value,
      20_000,
    );
    // The page's start-up requests are done first: one still under way when the
    // tokens are refused would refresh the session on its own.
    await until('the page settled', quiet, 20_000);
    const sinceLogout = journalOf(system);
    await sinceLogout.mark();
    const logoutsBefore = (await journal.entries('auth.logout')).length;
    await system.cloud('POST', '/session-tokens/refuse', {});
    await logOut(driver);
    const [logout] = await until(
      'the sign-out call',
      async () => {
        const entries = (await journal.entries('auth.logout')).slice(logoutsBefore);
        return entries.length > 0 ? entries : null;
      },
      20_000,
    );
    assert.equal(logout.status, 200);
    // The token was not spent by a refresh on the way out: the sign-out itself revoked it. (The page's
    // own polls may meet the refused token meanwhile and refresh; a refresh must follow such a refusal.)
    const entries = await sinceLogout.entries();
    const beforeLogout = entries.slice(0, entries.findIndex((entry) => entry.operation === 'auth.logout'));
    const refreshes = beforeLogout.filter((entry) => entry.operation === 'auth.refresh').length;
    const refusedCalls = beforeLogout.filter((entry) => entry.status === 401 && entry.operation !== 'auth.refresh').length;
    assert.ok(refreshes === 0 || refusedCalls > 0, `a refresh on the way out (${entries.map((e) => `${e.operation} ${e.status}`)})`);
    const again = await fetch(`${cloudOrigin}/api/auth/refresh`, {
      method: 'POST',
      headers: { 'Content-Type': 'application/json' },
      body: JSON.stringify({ refresh_token: refreshToken }),
    });
    assert.equal(again.status, 401);
  });

  // The web view's console goes to standard output in test runs, and a line
  // such as "EventSource cannot load ...?token=..." would carry the token.
  it('writes no session token into any line of the combined log', async () => {
    assert.ok(tokens.size >= 2, 'tokens were held before and after a refresh');
    const lines = (await readFile(system.logFile, 'utf8')).split('\n');
    lines.forEach((line, index) => {
      for (const token of tokens) assert.equal(line.includes(token), false, `a session token on log line ${index + 1}`);
      assert.equal(/[?&;]token=eyJ/.test(line), false, `an unmasked token on log line ${index + 1}`);
    });
  });
});
