// Credits in the real window against the cloud stand-in, tried as a new user
// would: the Olvy controls over the world and their credits pill, the
// automatic top-up settings it leads to, and the credit usage pane with a
// balance that fails to load once. The screenshots go to build/screenshots/
// for a person to look at.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { By, Key } from 'selenium-webdriver';
import { journalOf } from '../lib/cloud.mjs';
import { clickOn, clickUntil, openSettings, saveScreenshotAfterPaint, signInThroughPage } from '../lib/page.mjs';
import { systemForSuite } from '../lib/suite.mjs';
import { until } from '../lib/system.mjs';

// The stand-in's seeded user (cloud-standin/README.md).
const ada = { email: 'ada@harbour.test', password: 'standin-ada-2030' };

const toolbar = By.css('[role="toolbar"][aria-label="Olvy controls"]');
const settingsWindow = By.css('[data-settings-window]');
const field = (label) => By.css(`[data-settings-window] input[aria-label="${label}"]`);
const textOf = (driver, locator) =>
  driver.executeScript('return arguments[0]?.textContent ?? ""', driver.findElement(locator));

/** Waits until the text of what `locator` finds matches `pattern`. */
const untilText = (driver, locator, pattern, what, limitMs = 20_000) =>
  until(
    what,
    async () => {
      const [element] = await driver.findElements(locator);
      if (!element) return null;
      const text = await driver.executeScript('return arguments[0].textContent', element);
      return pattern.test(text) ? text : null;
    },
    limitMs,
  );

/** Empties a field key by key from its end, as a hand would, then types `text`. */
async function retype(driver, locator, text) {
  const input = await driver.findElement(locator);
  await clickOn(driver, input);
  const length = (await input.getAttribute('value')).length;
  await input.sendKeys(Key.END, ...Array.from({ length }, () => Key.BACK_SPACE));
  await input.sendKeys(text);
  await until(`"${text}" typed`, async () => ((await input.getAttribute('value')) === text ? true : null), 5_000);
}

describe('credits', { timeout: 300_000 }, () => {
  let driver;
  const system = systemForSuite({ cloud: true, keyring: true }, { ready: (started) => void (driver = started.driver) });
  const journal = journalOf(system);

  it('shows the Olvy controls over the world, whose Chat opens and closes the drawer', async () => {
    await signInThroughPage(driver, ada);
    const bar = await until('the Olvy controls', async () => (await driver.findElements(toolbar))[0], 30_000);
    assert.equal(await bar.getAttribute('data-walkthrough-id'), 'olvy-controls');
    const buttons = await driver.executeScript(
      'return [...arguments[0].querySelectorAll("button[aria-pressed]")].map((b) => b.textContent)',
      bar,
    );
    assert.deepEqual(buttons, ['Chat', 'Console', 'Configure']);
    assert.match(
      await driver.executeScript('return document.body.textContent'),
      /Chat · Console · Configure — tap an item to open or close it · your credits on the right/,
    );

    const chat = By.css('[aria-label="Olvy controls"] button[aria-pressed]:first-child');
    const pressed = async () => (await driver.findElement(chat)).getAttribute('aria-pressed');
    const before = await pressed();
    const after = before === 'true' ? 'false' : 'true';
    await clickUntil(driver, chat, 'the drawer toggled', async () => (await pressed()) === after);
    await clickUntil(driver, chat, 'the drawer toggled back', async () => (await pressed()) === before);

    const pill = By.css('[aria-label="Olvy controls"] button[aria-label^="Credits"]');
    await until(
      'the balance in the pill',
      async () =>
        (await (await driver.findElement(pill)).getAttribute('aria-label')) === 'Credits — 880 remaining' ? true : null,
      20_000,
    );
    assert.match(await textOf(driver, pill), /880/);
    await saveScreenshotAfterPaint(driver, 'credits-toolbar');
  });

  it('opens "Plans & invoices" from the pill, where the automatic top-ups check and save their numbers', async () => {
    const pill = By.css('[aria-label="Olvy controls"] button[aria-label^="Credits"]');
    await clickUntil(driver, pill, 'the settings', async () => (await driver.findElements(settingsWindow)).length > 0);
    const plans = By.xpath('//nav[@aria-label="Settings sections"]//button[normalize-space()="Plans & invoices"]');
    await until(
      '"Plans & invoices" chosen',
      async () => ((await driver.findElement(plans).getAttribute('aria-pressed')) === 'true' ? true : null),
      10_000,
    );

    const threshold = field('Top up when the balance drops to this many credits');
    const target = field('Top up to this many credits');
    const cap = field('Monthly spending cap in dollars');
    await until(
      'the top-up fields',
      async () => ((await driver.findElements(threshold)).length > 0 ? true : null),
      20_000,
    );
    const values = async () =>
      Promise.all(
        [threshold, target, cap].map(async (locator) => (await driver.findElement(locator)).getAttribute('value')),
      );
    assert.deepEqual(await values(), ['500', '2000', '100']);

    const save = By.xpath('//*[@data-settings-window]//button[normalize-space()="Save"]');
    await retype(driver, target, '500');
    await clickOn(driver, await driver.findElement(save));
    await untilText(
      driver,
      By.css('[data-settings-window] [role="alert"]'),
      /The top-up target has to be above the balance it triggers at\./,
      'the target alert',
    );
    assert.deepEqual(await journal.entries('credits.updateAutoRecharge'), []);

    await retype(driver, target, '2500');
    await retype(driver, cap, '25');
    await clickOn(driver, await driver.findElement(save));
    const [saved] = await until(
      'the saved settings',
      async () => {
        const entries = await journal.entries('credits.updateAutoRecharge');
        return entries.length > 0 ? entries : null;
      },
      20_000,
    );
    assert.equal(saved.method, 'PATCH');
    assert.deepEqual(saved.body, {
      enabled: false,
      threshold_credits: 500,
      target_credits: 2500,
      monthly_cap_cents: 2500,
    });
    await untilText(
      driver,
      By.css('[data-settings-window] [data-billing-portal]'),
      /Credit Top-up/,
      'the transactions',
    );
    await saveScreenshotAfterPaint(driver, 'billing-section');
  });

  it('shows the credit usage, with a balance that fails once and comes back on "Retry"', async () => {
    await system.cloud('POST', '/fail-next', { operation: 'credits.wallet' });
    await openSettings(system, driver, 'Credit usage');
    const pane = By.css('[data-settings-window] [data-credit-usage]');
    await untilText(driver, pane, /Couldn't load your balance\./, 'the balance failure');
    // The usage card reads its own records and is unaffected.
    await untilText(driver, pane, /Today2credits so far/, 'today’s usage');
    assert.match(await textOf(driver, pane), /across 2 days/);

    // Only the balance failed, so the pane's one "Retry" is the balance card's.
    const retry = By.xpath('//*[@data-credit-usage]//button[normalize-space()="Retry"]');
    await clickUntil(driver, retry, 'the balance read again', async () =>
      /Unspent88%/.test(await textOf(driver, pane)),
    );
    const text = await textOf(driver, pane);
    assert.match(text, /Credits880/);
    assert.match(text, /Plan380 of 500/);

    await untilText(driver, pane, /12\.35 credits/, 'the finished work');
    assert.match(await textOf(driver, pane), /saved 1h 1m/);
    await clickUntil(
      driver,
      By.css('[data-credit-usage] button[aria-label="Next finished work"]'),
      'the next page of finished work',
      async () => /Find three flights to Lisbon/.test(await textOf(driver, pane)),
    );
    await driver.executeScript('document.querySelector("[data-credit-usage]").scrollTop = 0');
    await saveScreenshotAfterPaint(driver, 'credit-usage');
  });
});
