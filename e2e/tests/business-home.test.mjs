// The business account's home dashboard, work orders and financials in the
// real window against the cloud stand-in, and the compact shell a narrow
// window lands on. Screenshots go to build/screenshots/ for a person to look at.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { By } from 'selenium-webdriver';
import { journalOf } from '../lib/cloud.mjs';
import { clickUntil, isViewShown, openView, saveScreenshotAfterPaint, signInThroughPage } from '../lib/page.mjs';
import { systemForSuite } from '../lib/suite.mjs';
import { until } from '../lib/system.mjs';

const grace = { email: 'grace@acme.test', password: 'standin-grace-2030' };

const withText = (tag, text) => By.xpath(`//${tag}[normalize-space()=${JSON.stringify(text)}]`);
const rowNamed = (name) => By.xpath(`//ul//button[.//*[normalize-space()=${JSON.stringify(name)}]]`);
const two = (n) => String(n).padStart(2, '0');

describe('the business home', { timeout: 300_000 }, () => {
  let driver;
  const system = systemForSuite({ cloud: true, keyring: true }, { ready: (started) => void (driver = started.driver) });
  const journal = journalOf(system);
  const present = (locator) => async () => ((await driver.findElements(locator)).length > 0 ? true : null);
  const click = (locator, what, reached) => clickUntil(driver, locator, what, reached);
  const texts = (css) =>
    driver.executeScript(`return [...document.querySelectorAll(${JSON.stringify(css)})].map((e) => e.textContent)`);
  const path = async () => new URL(await driver.getCurrentUrl()).pathname;

  it('shows the dashboard tiles and the action items, the test call among them, after three reads', async () => {
    await signInThroughPage(driver, grace);
    await until('the dashboard tiles', present(By.css('[data-slot] ul[aria-label="Tiles"]')), 30_000);
    assert.deepEqual(await texts('ul[aria-label="Tiles"] > li'), [
      'Properties3',
      'Occupancy66.7%',
      'Active Leases3',
      'Messages3',
    ]);
    const [money] = await journal.entries('propertyManagement.financials');
    assert.equal(money.query.month, undefined);
    const [calls] = await journal.entries('communications.calls');
    assert.equal(calls.query.limit, '10');
    assert.equal((await journal.entries('communications.smsThreads')).length, 1);
    await until('the action items', present(By.css('ul[aria-label="Action items"]')), 10_000);
    const names = await texts('ul[aria-label="Action items"] li .truncate.font-medium');
    assert.deepEqual(names, ['Elm Prospect', 'Test Caller', 'Elm Prospect', 'Oak Tenant']);
    await saveScreenshotAfterPaint(driver, 'business-dashboard');
  });

  it('opens the thread with two unread messages in the communications view', async () => {
    // The communications view takes its keys as it opens, so the writes are recorded as they happen.
    await driver.executeScript(`
      window.__commsWrites = {};
      const set = Storage.prototype.setItem;
      Storage.prototype.setItem = function (key, value) {
        if (this === sessionStorage && key.startsWith('olvy_comms_')) window.__commsWrites[key] = value;
        return set.call(this, key, value);
      };`);
    const item = By.xpath('//ul[@aria-label="Action items"]//button[.//*[normalize-space()="2 unread messages"]]');
    await click(item, 'the communications view', () => isViewShown(driver, 'Comms'));
    const written = await driver.executeScript('return window.__commsWrites');
    assert.equal(written.olvy_comms_tab, 'sms');
    assert.equal(written.olvy_comms_number, '+16015551234');
  });

  it('lists the work orders by status, opens one, and goes back without a second list read', async () => {
    await openView(driver, 'Work Orders');
    await until('the work order rows', present(rowNamed('Kitchen sink leak')), 20_000);
    assert.deepEqual(await texts('button[aria-pressed].rounded-full'), ['All4', 'Open2', 'In Progress1', 'Completed1']);
    assert.ok((await driver.findElements(withText('span', '3 active'))).length > 0);
    await saveScreenshotAfterPaint(driver, 'business-work-orders');
    await click(rowNamed('Kitchen sink leak'), 'the work order', present(withText('h1', 'Kitchen sink leak')));
    const facts = await texts('dl[aria-label="Facts"] > div dt');
    assert.deepEqual(facts, ['Property', 'Address', 'Requested By', 'Category', 'Created']);
    const sections = await driver.executeScript(
      "return [...document.querySelectorAll('[data-slot] section[aria-label]')].map((s) => s.getAttribute('aria-label'))",
    );
    assert.deepEqual(sections, ['Description', 'Resident', 'Assignment', 'Property', 'Timeline', 'Internal Notes']);
    await saveScreenshotAfterPaint(driver, 'business-work-order');
    await click(withText('button', 'Back'), 'the list again', present(rowNamed('Kitchen sink leak')));
    assert.equal((await journal.entries('propertyManagement.workOrders')).length, 1);
  });

  it('reads the financials of the current month first, and offers the six reports', async () => {
    await openView(driver, 'Financials');
    await until('the waterfall', present(By.css('ol[aria-label="Waterfall"]')), 20_000);
    const now = new Date();
    const [first] = await journal.entries('propertyManagement.financials').then((entries) => entries.filter((e) => e.query.month));
    assert.equal(first.query.month, `${now.getFullYear()}-${two(now.getMonth() + 1)}`);
    await saveScreenshotAfterPaint(driver, 'business-financials');
    await click(By.xpath('//button[@role="tab"][normalize-space()="Reports"]'), 'the reports', present(By.css('ul[aria-label="Reports"]')));
    const reports = await texts('ul[aria-label="Reports"] > li > span:first-child');
    assert.deepEqual(reports, [
      'Owner Statement',
      'Rent Roll',
      'Vacancy Report',
      'Collections Report',
      'Expense Summary',
      'P&L Statement',
    ]);
  });

  it('lands a narrow window on the compact shell, which stays when the window widens', async () => {
    const { x, y, height } = await driver.manage().window().getRect();
    // The host keeps the window at least 1024 px wide, so the page is made narrower than 768 CSS px by
    // its zoom as well: the window at its narrowest and the page at 150 %.
    await driver.manage().window().setRect({ x, y, width: 700, height });
    await driver.executeScript("localStorage.setItem('olvy-zoom-level', '1.5')");
    await driver.navigate().refresh();
    await until('a narrow page', async () => ((await driver.executeScript('return window.innerWidth')) < 768 ? true : null), 20_000);
    await until('the compact route', async () => ((await path()) === '/m/acme' ? true : null), 30_000);
    await until('the organisation header', present(withText('span', 'Acme Works')), 20_000);
    assert.ok((await driver.findElements(withText('span', 'Powered by OLVY OS'))).length > 0);
    await click(By.xpath('//nav[@aria-label="Tabs"]//button[normalize-space()="SMS"]'), 'the SMS tab', async () =>
      (await driver.findElements(By.xpath('//nav[@aria-label="Tabs"]//button[@aria-current="page"][normalize-space()="SMS"]'))).length > 0,
    );
    const accent = await driver.executeScript(
      "return getComputedStyle([...document.querySelectorAll('nav[aria-label=\"Tabs\"] button[aria-current] span')][0]).color",
    );
    assert.equal(accent, 'rgb(255, 109, 0)');
    await until('the SMS tab shown', present(By.css('[data-tab="sms"]')), 10_000);
    await until('the SMS view loaded', async () => ((await driver.findElements(By.css('[data-tab="sms"] [role="status"]'))).length === 0 ? true : null), 20_000);
    await until('the fade over', async () => (await driver.executeScript(
      "const tab = document.querySelector('[data-tab]'); return getComputedStyle(tab).opacity === '1' && tab.getAnimations().length === 0",
    )) ? true : null, 10_000);
    await saveScreenshotAfterPaint(driver, 'business-mobile-shell');
    await driver.manage().window().setRect({ x, y, width: 1280, height });
    await until('the window widened', async () => ((await driver.executeScript('return window.innerWidth')) >= 768 ? true : null), 10_000);
    assert.equal(await path(), '/m/acme');
  });
});
