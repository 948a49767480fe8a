// Signing in, staying signed in, token refresh and the tenant stream, in the
// real window against the cloud stand-in.
import assert from 'node:assert/strict';
import { readFile } from 'node:fs/promises';
import { after, afterEach, before, describe, it } from 'node:test';
import { onSignInPage, submitSignIn } from '../lib/page.mjs';
import { createSystem, until } from '../lib/system.mjs';

const appOrigin = 'olvy://localhost';
// The stand-in's seeded user (cloud-standin/README.md).
const user = { email: 'ada@harbour.test', password: 'standin-ada-2030' };
const streamStatus = "document.querySelector('[data-stream-status]')?.getAttribute('data-stream-status')";

describe('the signed-in session', { timeout: 240_000 }, () => {
  const system = createSystem({ cloud: true, keyring: true });
  let driver;

  const journal = async (operation) =>
    (await system.cloud('GET', `/journal?operation=${operation}`)).entries;

  before(async () => {
    await system.start();
    driver = system.driver;
  }, { timeout: 180_000 });

  let anyFailed = false;
  afterEach((context) => {
    if (!context.passed) anyFailed = true;
  });

  after(async () => {
    await system.stop({ showLog: anyFailed });
  });

  it('signs in with the seeded user', async () => {
    await until('the sign-in page', () => onSignInPage(driver), 20_000);
    await submitSignIn(driver, user);
    await until('the signed-in page', async () => (await driver.getCurrentUrl()) === `${appOrigin}/`, 20_000);
    const name = await until(
      "the user's name",
      () => driver.executeScript("return document.querySelector('[data-testid=user-name]')?.textContent || null"),
      20_000,
    );
    assert.ok(name.length > 0);
    assert.equal((await journal('auth.login')).length, 1);
  });

  it('stays signed in across a reload, with the refresh token back from the keychain', async () => {
    await driver.navigate().refresh();
    await until(
      'the signed-in page after the reload',
      () => driver.executeScript("return document.querySelector('[data-testid=user-name]')?.textContent || null"),
      20_000,
    );
    assert.equal(await driver.getCurrentUrl(), `${appOrigin}/`);
    assert.equal((await journal('auth.login')).length, 1, 'no second sign-in');
  });

  it('reconnects the tenant stream after the cloud drops it', async () => {
    await until('the open stream', async () => ((await driver.executeScript(`return ${streamStatus}`)) === 'open' ? true : null), 20_000);
    await system.cloud('POST', '/streams/drop', {});
    await until('the reconnecting stream', async () => ((await driver.executeScript(`return ${streamStatus}`)) !== 'open' ? true : null), 10_000);
    await until('the stream open again', async () => ((await driver.executeScript(`return ${streamStatus}`)) === 'open' ? true : null), 30_000);
  });

  it('never writes the session token into the host log', async () => {
    const token = await driver.executeScript("return localStorage.getItem('olvy_jwt')");
    assert.ok(token && token.length > 20, 'a session token is held');
    const log = await readFile(system.logFile, 'utf8');
    assert.equal(log.includes(token), false);
  });

  it('refreshes an expired session once for several calls at the same time', async () => {
    const refreshesBefore = (await journal('auth.refresh')).length;
    // A token the cloud no longer accepts, which the page still thinks is valid.
    await driver.executeScript(`
      const token = localStorage.getItem('olvy_jwt');
      const last = token.slice(-1) === 'A' ? 'B' : 'A';
      localStorage.setItem('olvy_jwt', token.slice(0, -1) + last);`);
    await driver.executeScript(
      "[...document.querySelectorAll('button')].find((b) => b.textContent.trim() === 'Refresh').click()");
    await until(
      'the counts after the refresh',
      async () => ((await journal('auth.refresh')).length > refreshesBefore ? true : null),
      20_000,
    );
    await until(
      'the team count',
      () => driver.executeScript("return /team members/.test(document.querySelector('[data-testid=team-count]')?.textContent ?? '') || null"),
      20_000,
    );
    assert.equal((await journal('auth.refresh')).length, refreshesBefore + 1);
  });

  it('signs out to the sign-in page when the cloud refuses the refresh', async () => {
    await system.cloud('POST', '/refresh/refuse', {});
    await system.cloud('POST', '/streams/drop', {});
    await until('the sign-in page', () => onSignInPage(driver), 30_000);
    assert.equal(await driver.getCurrentUrl(), `${appOrigin}/login`);
    assert.equal(await driver.executeScript("return localStorage.getItem('olvy_jwt')"), null);
  });
});
