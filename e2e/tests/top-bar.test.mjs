// The top bar in the real window against the cloud stand-in: the jump palette
// brings a companion forward from the keyboard, the notifications dot follows
// a finished delegation, and "Log out" ends the session on the server too.
// The screenshots go to build/screenshots/ for a person to look at.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { By, Key } from 'selenium-webdriver';
import { clickUntil, installBridge, invoke, logOut, saveScreenshotAfterPaint, signInThroughPage } from '../lib/page.mjs';
import { journalOf, untilChatStreamOpen } from '../lib/cloud.mjs';
import { systemForSuite } from '../lib/suite.mjs';
import { cloudOrigin, until } from '../lib/system.mjs';

// The stand-in's seeded user and one of her companions (cloud-standin/README.md).
const user = { email: 'ada@harbour.test', password: 'standin-ada-2030' };
const PAX_ID = '9b2e7d14-6a3f-4e88-b5c2-1d9f0e3a7c02';

const button = (label) => By.css(`button[aria-label="${label}"]`);
const exists = (driver, locator) => async () => ((await driver.findElements(locator)).length > 0 ? true : null);
const gone = (driver, locator) => async () => ((await driver.findElements(locator)).length === 0 ? true : null);

describe('the top bar', { timeout: 240_000 }, () => {
  let driver;
  const system = systemForSuite({ cloud: true, keyring: true }, { ready: (started) => void (driver = started.driver) });
  const journal = journalOf(system);

  it('signs in without the 3D world', async () => {
    await signInThroughPage(driver, user);
    await until('the bar', exists(driver, button('Profile')), 20_000);
    await until('the switcher', exists(driver, By.css('[role="tab"][aria-label="Bring Pax forward"]')), 20_000);
    await untilChatStreamOpen(system);
    await saveScreenshotAfterPaint(driver, 'top-bar');
  });

  it('jumps to a companion typed into the palette', async () => {
    const field = By.css('input[placeholder="Jump to a companion or view..."]');
    await clickUntil(driver, button('Jump to a companion or view'), 'the jump palette', exists(driver, field));
    await driver.findElement(field).sendKeys('pa');
    await until('Pax highlighted', exists(driver, By.css(`li[aria-selected="true"][data-view="${PAX_ID}"]`)), 5_000);
    await saveScreenshotAfterPaint(driver, 'jump-palette');
    await driver.findElement(field).sendKeys(Key.ENTER);
    await until('the palette closed', gone(driver, field), 5_000);
    const pax = driver.findElement(By.css('[role="tab"][aria-label="Bring Pax forward"]'));
    await until('Pax forward', async () => ((await pax.getAttribute('aria-selected')) === 'true' ? true : null), 10_000);
  });

  it('shows the dot for a finished delegation until the panel is opened', async () => {
    const dot = By.css('[data-unseen-dot]');
    assert.equal((await driver.findElements(dot)).length, 0);
    await system.cloud('POST', '/streams/push', {
      event: 'bot_dissolved',
      data: { bot_id: 'scout-run-1', bot_name: 'Scout', parent_companion_name: 'Juno', success: true },
    });
    await until('the dot', exists(driver, dot), 10_000);
    const panel = By.css('[role="dialog"][aria-label="Notifications"]');
    await clickUntil(driver, button('Notifications'), 'the notifications panel', exists(driver, panel));
    await saveScreenshotAfterPaint(driver, 'notifications-panel');
    const rows = await driver.executeScript(
      `return [...arguments[0].querySelectorAll('li')].map((row) => [row.querySelector('strong').textContent, row.querySelector('p').textContent])`,
      await driver.findElement(panel),
    );
    assert.deepEqual(rows, [['Juno', 'Scout — complete']]);
    assert.equal((await driver.findElements(dot)).length, 0);
    await clickUntil(driver, button('Notifications'), 'the panel closed', gone(driver, panel));
  });

  it('"Log out" revokes the refresh token with the cloud and ends at the sign-in page', async () => {
    await installBridge(driver);
    const { value: refreshToken } = await invoke(driver, 'keychain_get', { key: 'olvy_refresh' });
    assert.ok(refreshToken, 'a refresh token is kept');
    const before = (await journal.entries('auth.logout')).length;
    await logOut(driver);
    assert.equal(new URL(await driver.getCurrentUrl()).pathname, '/login');
    const calls = (await journal.entries('auth.logout')).slice(before);
    assert.equal(calls.length, 1);
    assert.equal(calls[0].method, 'POST');
    assert.equal(typeof calls[0].body?.refresh_token, 'string');
    const again = await fetch(`${cloudOrigin}/api/auth/refresh`, {
      method: 'POST',
      headers: { 'Content-Type': 'application/json' },
      body: JSON.stringify({ refresh_token: refreshToken }),
    });
    assert.equal(again.status, 401);
  });
});
