// Buying credits in the real window against the cloud stand-in, tried as a new
// user would: "Top up" in the credit usage header, the packs and an own amount,
// a first purchase that asks for a card, a purchase whose answer never comes,
// the shortfall offer under the balance, and the card on file with the
// transactions in "Plans & invoices". Screenshots go to build/screenshots/.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { By, Key } from 'selenium-webdriver';
import { journalOf } from '../lib/cloud.mjs';
import { clickOn, openSettings, signInThroughPage } from '../lib/page.mjs';
import { screenshot } from '../lib/screenshot.mjs';
import { systemForSuite } from '../lib/suite.mjs';
import { until } from '../lib/system.mjs';

// The stand-in's seeded user (cloud-standin/README.md).
const ada = { email: 'ada@harbour.test', password: 'standin-ada-2030' };

const purchaseDialog = By.css('[role="dialog"][aria-label="Get more credits"]');
const cardEntry = By.css('[role="dialog"][aria-label="Secure card entry"]');
const usagePane = By.css('[data-settings-window] [data-credit-usage]');
const portal = By.css('[data-settings-window] [data-billing-portal]');
const inDialog = (text) => By.xpath(`//*[@aria-label="Get more credits"]//button[normalize-space()=${JSON.stringify(text)}]`);
const named = (scope, name) => By.css(`${scope} button[aria-label=${JSON.stringify(name)}]`);

const textOf = async (driver, locator) => {
  const [element] = await driver.findElements(locator);
  return element ? driver.executeScript('return arguments[0].textContent', element) : '';
};

/** Waits until the text of what `locator` finds matches `pattern`. */
const untilText = (driver, locator, pattern, what, limitMs = 20_000) =>
  until(what, async () => (pattern.test(await textOf(driver, locator)) ? true : null), limitMs);

/** Waits until `locator` finds something, and answers it. */
const untilFound = (driver, locator, what, limitMs = 20_000) =>
  until(what, async () => (await driver.findElements(locator))[0] ?? null, limitMs);

const untilGone = (driver, locator, what) =>
  until(what, async () => ((await driver.findElements(locator)).length === 0 ? true : null), 10_000);

describe('buying credits', { timeout: 300_000 }, () => {
  let driver;
  const system = systemForSuite({ cloud: true, keyring: true }, { ready: (started) => void (driver = started.driver) });
  const journal = journalOf(system);
  /** Waits until the journal holds more than `count` calls of `operation`, and answers them. */
  const untilJournalled = (operation, count, what) =>
    until(
      what,
      async () => {
        const entries = await journal.entries(operation);
        return entries.length > count ? entries : null;
      },
      20_000,
    );

  it('opens "Get more credits" from "Top up", with the packs and an own amount that is checked as typed', async () => {
    // Work in flight is short of credits before the balance is ever read.
    const wallet = {
      total_credits: 880,
      live_burn_24h_credits: 120,
      buckets: {
        plan: { remaining_credits: 380, granted_credits: 500 },
        purchased: { remaining_credits: 500, granted_credits: 500 },
        earned: { remaining_credits: 0, granted_credits: 0 },
      },
      deficit_credits: 12.5,
    };
    await system.cloud('PATCH', '/billing', { wallet });
    await signInThroughPage(driver, ada);
    await openSettings(system, driver, 'Credit usage');

    const topUp = await untilFound(driver, named('[data-settings-window] header', 'Top up — 20% off'), '"Top up"');
    await clickOn(driver, topUp);
    await untilFound(driver, By.css('[aria-label="Get more credits"] [role="group"][aria-label="Top-up amounts"]'), 'the packs');
    const packs = await driver.executeScript(
      'return [...document.querySelectorAll(\'[aria-label="Top-up amounts"] button\')].map((b) => b.getAttribute("aria-label"))',
    );
    assert.deepEqual(packs, [
      '500 credits for $5.00',
      '2,200 credits for $20.00, was 2,000 credits',
      '5,000 credits for $45.00, was $50.00',
    ]);

    const amount = await driver.findElement(By.css('[aria-label="Get more credits"] input[inputmode="decimal"]'));
    await clickOn(driver, amount);
    await amount.sendKeys('1,00');
    await untilText(driver, purchaseDialog, /Enter a dollar amount, like 25 or 25\.50\./, 'the dollar-amount sentence');
    await amount.sendKeys(Key.END, Key.BACK_SPACE, Key.BACK_SPACE, Key.BACK_SPACE, Key.BACK_SPACE, '25');
    await untilFound(driver, inDialog('Buy 2,500 credits'), 'the buy button for 2,500 credits');
    await screenshot(driver, 'credit-purchase-dialog');

    await amount.sendKeys(Key.ESCAPE);
    await untilGone(driver, purchaseDialog, 'the dialog closed');
    assert.equal(
      await driver.executeScript('return document.activeElement?.getAttribute("aria-label")'),
      'Top up — 20% off',
    );
  });

  it('asks for a card on the first purchase, then buys the same pack with it', async () => {
    const walletReads = (await journal.entries('credits.wallet')).length;
    await clickOn(driver, await driver.findElement(named('[data-settings-window] header', 'Top up — 20% off')));
    const pack = await untilFound(driver, named('[aria-label="Top-up amounts"]', '500 credits for $5.00'), 'the 500 pack');
    await clickOn(driver, pack);

    await untilFound(driver, cardEntry, 'card entry');
    const [asked] = await journal.entries('billing.creditsTopUp');
    assert.deepEqual([asked.method, asked.status, asked.body], ['POST', 200, { pack_id: 'p500', embedded: true }]);
    const subscribe = await untilFound(
      driver,
      By.xpath('//*[@aria-label="Secure card entry"]//button[normalize-space()="Subscribe · $5.00"]'),
      'the card entry button',
    );
    await clickOn(driver, subscribe);
    await untilText(driver, purchaseDialog, /500 credits landed — you're set\./, 'the purchase landed');
    await untilGone(driver, cardEntry, 'card entry closed');
    const bought = await journal.entries('billing.creditsTopUp');
    assert.deepEqual(
      bought.map((entry) => entry.body),
      [
        { pack_id: 'p500', embedded: true },
        { pack_id: 'p500', embedded: true, payment_method_id: 'pm_1' },
      ],
    );
    await untilJournalled('credits.wallet', walletReads, 'the wallet read again');
    await untilText(driver, By.css('[data-credit-usage] [data-total]'), /^1,380$/, 'the balance of 1,380');
  });

  it('promises nothing about a charge when a purchase gets no answer', async () => {
    await system.cloud('POST', '/fail-next', { operation: 'billing.creditsTopUp', status: 'none' });
    await clickOn(driver, await driver.findElement(named('[aria-label="Top-up amounts"]', '500 credits for $5.00')));
    await untilText(
      driver,
      purchaseDialog,
      /Couldn't confirm that purchase — check Transactions before trying again\./,
      'the unconfirmed purchase',
    );
    await clickOn(driver, await driver.findElement(By.css('[aria-label="Get more credits"] button[aria-label="Close"]')));
    await untilGone(driver, purchaseDialog, 'the dialog closed');
  });

  it('covers the shortfall under the balance, once with no card and once with the card on file', async () => {
    const [offer] = await journal.entries('credits.createOffer');
    assert.deepEqual(offer.body, { shortfall_millicredits: 12500, context: 'wallet_deficit' });
    await untilText(driver, usagePane, /You’re 13 credits short\. Here are two ways to fix it:/, 'the shortfall offer');
    const walletReads = (await journal.entries('credits.wallet')).length;
    const accept = await driver.findElement(By.xpath('//*[@data-shortfall-offer]//button[normalize-space()="Accept"]'));
    await driver.executeScript('arguments[0].scrollIntoView({ block: "center" })', accept);
    await screenshot(driver, 'credit-shortfall-offer');
    await clickOn(driver, accept);
    await untilText(driver, usagePane, /13 credits are on the way\./, 'the accepted offer');
    const [accepted] = await journal.entries('credits.acceptOffer');
    assert.equal(accepted.status, 200);
    await untilJournalled('credits.wallet', walletReads, 'the wallet read again');
    await untilText(driver, By.css('[data-credit-usage] [data-total]'), /^1,393$/, 'the balance with the offer');
    await driver.executeScript('document.querySelector("[data-credit-usage]").scrollTop = 0');
    await screenshot(driver, 'credit-shortfall-accepted');
  });

  it('shows the card on file and the top-ups in "Plans & invoices", and replaces the card', async () => {
    await openSettings(system, driver, 'Plans & invoices');
    await untilText(driver, portal, /Visa \*\*\*\* 4242/, 'the card on file');
    assert.match(await textOf(driver, portal), /Expiry 12\/2034/);
    await untilText(driver, portal, /Credit Top-up/, 'the top-ups among the transactions');
    await driver.executeScript(
      'document.querySelector("[data-billing-portal] [data-card-picture]").scrollIntoView({ block: "center" })',
    );
    await screenshot(driver, 'billing-card-on-file');

    const change = By.xpath('//*[@data-billing-portal]//button[normalize-space()="Change"]');
    await clickOn(driver, await driver.findElement(change));
    await untilText(driver, cardEntry, /Replace your card/, 'card entry to replace the card');
    await clickOn(driver, await untilFound(driver, By.xpath('//*[@aria-label="Secure card entry"]//button[normalize-space()="Save card"]'), '"Save card"'));
    const [saved] = await untilJournalled('billing.savePaymentMethod', 0, 'the card saved');
    assert.deepEqual([saved.method, saved.body], ['POST', { payment_method_id: 'pm_2' }]);
    await untilGone(driver, cardEntry, 'card entry closed');

    await system.cloud('PUT', '/payments', { element: 'loaderror' });
    await clickOn(driver, await driver.findElement(change));
    await untilText(driver, cardEntry, /Couldn't open secure card entry — close and try again\./, 'the card entry failure');
    await clickOn(driver, await driver.findElement(By.css('[aria-label="Secure card entry"] button[aria-label="Close"]')));
    await untilGone(driver, cardEntry, 'card entry closed');
  });
});
