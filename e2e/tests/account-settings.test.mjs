// The account pane, the voice devices and the Telegram connections in the real
// window against the cloud stand-in, settings opened from the application menu.
// The account pane's screenshot goes to build/screenshots/ for a person to look at.
import assert from 'node:assert/strict';
import { mkdir, readFile } from 'node:fs/promises';
import { join } from 'node:path';
import { describe, it } from 'node:test';
import { By } from 'selenium-webdriver';
import { journalOf } from '../lib/cloud.mjs';
import { clickOn, clickUntil, onSignInPage, openSettings, signInThroughPage } from '../lib/page.mjs';
import { screenshot } from '../lib/screenshot.mjs';
import { systemForSuite } from '../lib/suite.mjs';
import { until } from '../lib/system.mjs';

// The stand-in's seeded account (cloud-standin/README.md) and one of its companions.
const ada = { email: 'ada@harbour.test', password: 'standin-ada-2030' };
const BOT_KEY = '123456789:AAEhBP0av28xF4kVxqZ3Nn9yFsQe7mUoLpR';

const pane = '[data-settings-window]';
const textOf = (driver, element) => driver.executeScript('return arguments[0].textContent', element);

describe('account settings', { timeout: 300_000 }, () => {
  let driver;
  const system = systemForSuite({ cloud: true, keyring: true }, { ready: (started) => void (driver = started.driver) });
  const journal = journalOf(system);
  const find = (what, xpath, limitMs = 20_000) =>
    until(what, async () => (await driver.findElements(By.xpath(xpath)))[0], limitMs);
  const press = async (element) => {
    await driver.executeScript('arguments[0].scrollIntoView({ block: "center" });', element);
    await clickOn(driver, element);
  };
  const shows = async (xpath) => (await driver.findElements(By.xpath(xpath))).length > 0;
  const openSection = (title) => {
    const toggle = `//*[@data-settings-window]//button[@aria-expanded][contains(., '${title}')]`;
    return clickUntil(driver, By.xpath(toggle), `the ${title} section`, () => shows(`${toggle}[@aria-expanded='true']`));
  };

  it('lists the voice devices under "Preferences", never the denied text', async (t) => {
    await signInThroughPage(driver, ada);
    await openSettings(system, driver, 'Preferences');
    await openSection('Voice');
    const shown = await until(
      'the device rows',
      async () => {
        const text = await textOf(driver, await driver.findElement(By.css(pane)));
        if (/Microphone access is off/.test(text)) return 'denied';
        if (/Only the system default is available\./.test(text)) return 'default only';
        return (await driver.findElements(By.css(`${pane} select[aria-label="Microphone"]`))).length > 0
          ? 'selects'
          : null;
      },
      20_000,
    );
    assert.notEqual(shown, 'denied');
    // The pane's column scrolls to its end, where the open section is, once the section stopped growing.
    await until(
      'the voice section at the end of the pane',
      () =>
        driver.executeScript(`
          const toggle = document.querySelector('${pane} [role="switch"][aria-label="Push to talk"]');
          const scroller = toggle?.closest('.settings-scroll');
          if (!scroller) return null;
          scroller.scrollTop = scroller.scrollHeight;
          const box = toggle.getBoundingClientRect();
          const view = scroller.getBoundingClientRect();
          return box.top >= view.top && box.bottom <= view.bottom ? true : null;`),
      10_000,
    );
    await screenshot(driver, 'settings-voice');
    t.diagnostic(`voice devices: ${shown}`);
  });

  it('connects a companion to Telegram with the key in the query, and shows its card', async () => {
    await openSettings(system, driver, 'Channels');
    await openSection('Telegram');
    const keyField = `//*[@data-settings-window]//input[@aria-label='Telegram key']`;
    await find('"Connect Telegram"', `//*[@data-settings-window]//button[contains(., 'Connect Telegram')]`);
    await clickUntil(
      driver,
      By.xpath(`//*[@data-settings-window]//button[contains(., 'Connect Telegram')]`),
      'the connect form',
      () => shows(keyField),
    );
    const key = await driver.findElement(By.xpath(keyField));
    await key.sendKeys(BOT_KEY);
    await until('the key typed', async () => ((await key.getAttribute('value')) === BOT_KEY ? true : null), 10_000);
    const since = (await journal.entries('telegramBots.add')).length;
    // The form may still be settling into place under the first press; "Connecting…" replaces the button,
    // so a press again can only follow a press that missed.
    const form = `//*[@data-settings-window]//section[@aria-label='Connect Olvy to Telegram']`;
    await clickUntil(
      driver,
      By.xpath(`${form}//button[normalize-space()='Connect']`),
      'the connection asked for',
      async () => !(await shows(`${form}//button[normalize-space()='Connect']`)),
    );
    const card = await find('the card', `//*[@data-settings-window]//article[contains(., '@olvy_olvy_bot')]`);
    assert.match(await textOf(driver, card), /Waiting for your first message · chat pending/);
    const added = (await journal.entries('telegramBots.add')).slice(since);
    assert.equal(added.length, 1);
    assert.equal(added[0].method, 'POST');
    assert.deepEqual(added[0].query, { helper_id: 'olvy', bot_token: '[redacted]' });
    assert.equal(added[0].status, 201);
    assert.deepEqual(
      await driver.findElements(By.xpath(`//*[@data-settings-window]//section[@aria-label='Connect Olvy to Telegram']`)),
      [],
    );
  });

  it('shows the account pane', async () => {
    await openSettings(system, driver, 'Account');
    await find('the invite link', `//*[@data-settings-window]//span[contains(., 'olvy.test/join/')]`);
    const text = await textOf(driver, await driver.findElement(By.css(pane)));
    for (const line of ['Ada Test', 'ada@harbour.test', 'March 14, 2026', 'Per-seat usage (7d)', 'What we keep']) {
      assert.ok(text.includes(line), `the pane shows ${line}`);
    }
    await screenshot(driver, 'settings-account');
  });

  it('asks for the exact word before deleting the account, and cancels', async () => {
    await press(await find('"Delete account"', `//*[@data-settings-window]//button[normalize-space()='Delete account']`));
    const field = await find('the confirmation field', `//*[@role='dialog'][@aria-label='Delete account']//input[@placeholder='DELETE']`);
    await field.sendKeys('delete');
    const confirm = await driver.findElement(By.xpath(`//*[@role='dialog'][@aria-label='Delete account']//button[normalize-space()='Delete my account']`));
    assert.equal(await confirm.isEnabled(), false);
    await screenshot(driver, 'settings-account-delete');
    await press(await driver.findElement(By.xpath(`//*[@role='dialog'][@aria-label='Delete account']//button[normalize-space()='Cancel']`)));
    await until('the dialog closed', async () => ((await driver.findElements(By.css('[role="dialog"][aria-label="Delete account"]'))).length === 0 ? true : null), 10_000);
    assert.deepEqual(await journal.entries('user.deleteAccount'), []);
  });

  it('keeps the user signed in when signing out everywhere fails, and shows why', async () => {
    await system.cloud('POST', '/fail-next', { operation: 'auth.revokeAllDevices' });
    await press(await find('"Sign out everywhere"', `//*[@data-settings-window]//button[contains(., 'Sign out everywhere')]`));
    await find('the failure', `//*[@data-settings-window]//p[contains(., "Couldn't sign out your other devices — try again.")]`);
    assert.equal(await onSignInPage(driver), false);
    assert.equal((await journal.entries('auth.revokeAllDevices')).at(-1)?.status, 500);
  });

  it('saves "Download my data" where the save chooser points', async () => {
    const documents = join(system.home, 'Documents');
    await mkdir(documents, { recursive: true });
    const target = join(documents, 'olvy-data-export.json');
    const since = (await journal.entries('user.exportData')).length;
    await press(await find('"Download my data"', `//*[@data-settings-window]//button[contains(., 'Download my data')]`));
    await until('the save chooser', async () => (await journal.entries('user.exportData')).length > since, 20_000);
    await system.answerDialog(target);
    const written = await until('the saved export', () => readFile(target, 'utf8').catch(() => null), 20_000);
    assert.equal(JSON.parse(written).profile.email, ada.email);
  });
});
