// The organisation data view of a business workspace in the real window: its
// sources, a sync that disables only its own button, a search sent as typed,
// and a refused new source that keeps the form.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { By } from 'selenium-webdriver';
import { journalOf } from '../lib/cloud.mjs';
import { clickOn, navigateTo, saveScreenshotAfterPaint, signInThroughPage } from '../lib/page.mjs';
import { systemForSuite } from '../lib/suite.mjs';
import { until } from '../lib/system.mjs';

// The stand-in's seeded business user (cloud-standin/README.md).
const user = { email: 'grace@acme.test', password: 'standin-grace-2030' };

const byText = (tag, text) => By.xpath(`//${tag}[normalize-space()=${JSON.stringify(text)}]`);
const heading = byText('h1', 'Organization Data');

describe('organisation data view', { timeout: 300_000 }, () => {
  let driver;
  const system = systemForSuite(
    { cloud: true, keyring: true },
    {
      ready: async (started) => {
        driver = started.driver;
        await signInThroughPage(driver, user);
        await navigateTo(driver, 'org-data', heading);
      },
    },
  );

  const find = (locator, what, ms = 20_000) =>
    until(what, async () => (await driver.findElements(locator))[0] ?? null, ms);
  const journal = journalOf(system);
  const syncButton = (label) => byText('button', `Sync ${label}`);

  it('counts the two sources, and a sync disables only its own button', async () => {
    await find(byText('p', '2 sources connected'), 'the source count');
    await find(byText('button', 'All Records'), 'the type list');
    await saveScreenshotAfterPaint(driver, 'org-data');
    const main = await find(syncButton('Main Portfolio'), 'the Main Portfolio sync');
    await clickOn(driver, main);
    await until('Main Portfolio syncing', async () => ((await main.isEnabled()) ? null : true), 5_000);
    assert.equal(await (await driver.findElement(syncButton('Books'))).isEnabled(), true);
    await until('the sync sent', async () => ((await journal.entries('orgData.sync')).length > 0 ? true : null), 10_000);
    assert.equal((await journal.entries('orgData.sync'))[0].path, '/org-data/sources/src-main/sync');
    await until('Main Portfolio free again', async () => ((await main.isEnabled()) ? true : null), 15_000);
  });

  it('sends a search typed before any type is chosen with its "&" encoded', async () => {
    const field = await find(By.css('input[placeholder="Search records..."]'), 'the search field');
    await field.sendKeys('a&b');
    // Each keystroke asks again; sent unencoded, the "&" would cut the text and make a key "b" of its own.
    const entry = await until(
      'the whole text sent',
      async () => (await journal.entries('orgData.records')).find((e) => e.query.search === 'a&b') ?? null,
      10_000,
    );
    assert.deepEqual(entry.query, { limit: '100', search: 'a&b' });
    await field.clear();
  });

  it('keeps the form and its label when the cloud refuses the key', async () => {
    await clickOn(driver, await find(byText('button', 'Add Source'), 'Add Source'));
    const form = await find(By.css('section[aria-label="Connect Data Source"]'), 'the form');
    const label = await form.findElement(By.css('input[placeholder="Label (e.g. Main Portfolio)"]'));
    await label.sendKeys('Second Portfolio');
    const key = await form.findElement(By.xpath(".//label[normalize-space()='API Key']/following::input[1]"));
    await key.sendKeys('wrong');
    const connect = await form.findElement(byText('button', 'Connect'));
    await until('Connect enabled', async () => ((await connect.isEnabled()) ? true : null), 5_000);
    await clickOn(driver, connect);
    await find(byText('p', 'The API key was not accepted.'), 'the refusal');
    assert.equal(await label.getAttribute('value'), 'Second Portfolio');
    assert.equal((await driver.findElements(By.css('section[aria-label="Connect Data Source"]'))).length, 1);
    await saveScreenshotAfterPaint(driver, 'org-data-refused-source');
  });
});
