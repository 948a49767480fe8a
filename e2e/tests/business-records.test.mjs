// The business account's properties, contacts and leases as a new user meets
// them in the real window against the cloud stand-in's seeded records: chips
// with the cloud's counts, a property's figures and sections, the hand-off of a
// contact's number to the communications view, the leases ending soon, and a
// failed list read. Screenshots go to build/screenshots/ for a person to look at.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { By } from 'selenium-webdriver';
import { journalOf } from '../lib/cloud.mjs';
import { clickUntil, isViewShown, openView, saveScreenshotAfterPaint, signInThroughPage } from '../lib/page.mjs';
import { systemForSuite } from '../lib/suite.mjs';
import { until } from '../lib/system.mjs';

const grace = { email: 'grace@acme.test', password: 'standin-grace-2030' };

const withText = (tag, text) => By.xpath(`//${tag}[normalize-space()=${JSON.stringify(text)}]`);
const chipNamed = (label) => By.xpath(`//button[@aria-pressed][starts-with(normalize-space(), ${JSON.stringify(label)})]`);
const rowNamed = (name) => By.xpath(`//ul//button[.//*[normalize-space()=${JSON.stringify(name)}]]`);

describe('the business records', { timeout: 300_000 }, () => {
  let driver;
  const system = systemForSuite({ cloud: true, keyring: true }, { ready: (started) => void (driver = started.driver) });
  const journal = journalOf(system);
  const present = (locator) => async () => ((await driver.findElements(locator)).length > 0 ? true : null);
  const click = (locator, what, reached) => clickUntil(driver, locator, what, reached);
  const texts = (css) =>
    driver.executeScript(`return [...document.querySelectorAll(${JSON.stringify(css)})].map((e) => e.textContent)`);
  const chipTexts = () => texts('button[aria-pressed].rounded-full');

  it('lists the properties with the cloud\'s counts, which a search leaves as they were', async () => {
    await signInThroughPage(driver, grace);
    await openView(driver, 'Properties');
    await until('the property rows', present(rowNamed('Pine Plaza')), 20_000);
    const counts = ['All14', 'Occupied9', 'Vacant4'];
    assert.deepEqual(await chipTexts(), counts);
    await saveScreenshotAfterPaint(driver, 'business-properties');
    const search = await driver.findElement(By.css('input[aria-label="Search properties..."]'));
    await search.sendKeys('elm');
    await until('the search applied', async () => ((await driver.findElements(rowNamed('Pine Plaza'))).length === 0 ? true : null), 10_000);
    assert.deepEqual(await chipTexts(), counts);
    assert.ok((await driver.findElements(rowNamed('12 Elm St'))).length > 0);
  });

  it('opens a property with its figures and sections in order, and goes back without a second list read', async () => {
    await click(rowNamed('12 Elm St'), 'the detail of 12 Elm St', present(withText('h1', '12 Elm St')));
    await until('the sections', present(By.css('section[aria-label="Description"]')), 10_000);
    assert.deepEqual(await texts('ul[aria-label="Figures"] > li'), [
      '2Units',
      '1Tenants',
      '$1,950.00Rent Roll',
      '$125.50Overdue',
      '1Work Orders',
      '1Prospects',
    ]);
    const sections = await driver.executeScript(
      "return [...document.querySelectorAll('[data-slot] section[aria-label]')].map((s) => s.getAttribute('aria-label'))",
    );
    assert.deepEqual(sections, [
      'Property Owner',
      'Residents (1)',
      'Prospects (1)',
      'Work Orders (1)',
      'Units (2)',
      'Financials',
      'Specs & Location',
      'Policies',
      'Amenities',
      'Description',
    ]);
    assert.ok((await driver.findElements(withText('h3', 'Portfolio (3 properties)'))).length > 0);
    await saveScreenshotAfterPaint(driver, 'business-property-detail');
    await click(withText('button', 'Back'), 'the list again', present(rowNamed('12 Elm St')));
    // The search is kept, and the list was read once.
    assert.equal(await driver.findElement(By.css('input[aria-label="Search properties..."]')).getAttribute('value'), 'elm');
    assert.equal((await journal.entries('propertyManagement.properties')).length, 1);
  });

  it('hands a tenant\'s number to the communications view from "Text"', async () => {
    await openView(driver, 'Contacts');
    await click(rowNamed('Oak Tenant'), 'the tenant chosen', present(withText('h2', 'Oak Tenant')));
    await until('the lease dashboard', present(By.css('section[aria-label="Lease Dashboard"]')), 10_000);
    await until('the chip counts', async () => ((await chipTexts()).join(' ') === 'all4 tenant1 prospect1 owner1' ? true : null), 10_000);
    await saveScreenshotAfterPaint(driver, 'business-contacts');
    await click(withText('button', 'Text'), 'the communications view', () => isViewShown(driver, 'Comms'));
    const stored = await driver.executeScript(
      "return ['olvy_comms_tab', 'olvy_comms_number', 'olvy_comms_name'].map((key) => sessionStorage.getItem(key))",
    );
    assert.deepEqual(stored, ['sms', '+13125550555', 'Oak Tenant']);
  });

  it('starts the leases on the active ones and flags the one ending within 90 days', async () => {
    await openView(driver, 'Leases');
    await until('the lease rows', present(By.css('ul[aria-label="Leases"] li')), 20_000);
    assert.equal(await driver.findElement(chipNamed('Active')).getAttribute('aria-pressed'), 'true');
    assert.ok((await driver.findElements(withText('span', '3 leases'))).length > 0);
    const expiring = await driver.executeScript(
      `return [...document.querySelectorAll('ul[aria-label="Leases"] li')]
         .filter((row) => [...row.querySelectorAll('span')].some((s) => s.textContent === 'Expiring'))
         .map((row) => row.querySelector('.font-medium').textContent)`,
    );
    assert.deepEqual(expiring, ['Oak Tenant']);
    await saveScreenshotAfterPaint(driver, 'business-leases');
  });

  it('says so when the property list cannot be read', async () => {
    await system.cloud('POST', '/fail-next', { operation: 'propertyManagement.properties' });
    await openView(driver, 'Properties');
    await until('the failure text', present(withText('p', "Couldn't load properties.")), 20_000);
    assert.equal((await driver.findElements(withText('p', 'No properties found. Sync your PMS to get started.'))).length, 0);
    assert.deepEqual(await chipTexts(), ['All', 'Occupied', 'Vacant']);
  });
});
