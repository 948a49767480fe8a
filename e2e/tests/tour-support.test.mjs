// The small cards over the shell, as the seeded user meets them once the
// stand-in asks for them: the usage-analytics notice, then the check-in; the
// guided tour started by its window event, ended once and never started again
// for her; and a support ticket from "Help & tour", sent and refused.
// The screenshots go to build/screenshots/ for a person to look at.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { By, Key } from 'selenium-webdriver';
import { journalOf } from '../lib/cloud.mjs';
import { clickUntil, openProfileMenu, saveScreenshotAfterPaint, signInThroughPage } from '../lib/page.mjs';
import { systemForSuite } from '../lib/suite.mjs';
import { until } from '../lib/system.mjs';

const user = { email: 'ada@harbour.test', password: 'standin-ada-2030' };

const exists = (driver, locator) => async () => ((await driver.findElements(locator)).length > 0 ? true : null);
const gone = (driver, locator) => async () => ((await driver.findElements(locator)).length === 0 ? true : null);
const buttonNamed = (name) => By.xpath(`//button[normalize-space()=${JSON.stringify(name)} or @aria-label=${JSON.stringify(name)}]`);
const region = (name) => By.css(`section[aria-label="${name}"]`);
const tourCard = By.css('[data-walkthrough-overlay] [role="dialog"]');

describe('tour, check-in, analytics notice and support', { timeout: 240_000 }, () => {
  let driver;
  const system = systemForSuite({ cloud: true, keyring: true }, { ready: (started) => void (driver = started.driver) });
  const journal = journalOf(system);

  it('shows the analytics notice, then the check-in once the notice is done', async () => {
    await system.cloud('PATCH', '/user', { checkin_answered: false, analytics_notice_shown: false });
    await signInThroughPage(driver, user);
    const notice = region('Usage analytics');
    await until('the analytics notice', exists(driver, notice), 30_000);
    // The check-in waits behind the notice.
    assert.equal((await driver.findElements(region('How is Olvy working for you?'))).length, 0);
    await saveScreenshotAfterPaint(driver, 'analytics-notice');
    const done = By.xpath('//section[@aria-label="Usage analytics"]//button[normalize-space()="Done"]');
    await clickUntil(driver, done, 'the notice gone', gone(driver, notice));
    await until(
      'the notice journalled as seen',
      async () => ((await journal.entries('user.updateAnalyticsConsent')).some((e) => e.body?.notice_seen === true) ? true : null),
      10_000,
    );
    const patches = await journal.entries('user.updateAnalyticsConsent');
    assert.deepEqual(patches.map((e) => e.body), [{ notice_seen: true }]);
    const checkin = region('How is Olvy working for you?');
    await until('the check-in', exists(driver, checkin), 10_000);
    // Read from the page: the card is still fading in, and WebDriver reads no text of what is not yet opaque.
    const text = await driver.executeScript('return arguments[0].textContent', await driver.findElement(checkin));
    assert.match(text, /Thirty seconds, and 500 credits on us as a thank-you\./);
    await saveScreenshotAfterPaint(driver, 'checkin-card');
    await clickUntil(driver, buttonNamed('Not now'), 'the check-in snoozed', gone(driver, checkin));
  });

  it('tours the shell’s anchors in document order, and not again for her after a reload', async () => {
    await driver.executeScript("window.dispatchEvent(new Event('olvy-start-walkthrough'))");
    await until('the tour', exists(driver, tourCard), 10_000);
    const anchors = await driver.executeScript(
      `return [...document.querySelectorAll('[data-walkthrough-id]')]
         .filter((e) => e.getClientRects().length > 0)
         .map((e) => e.getAttribute('data-walkthrough-id'))`,
    );
    const titles = [];
    for (let i = 0; i < 20; i += 1) {
      const title = await driver.findElement(tourCard).getAttribute('aria-label');
      titles.push(title);
      if (title === "You're all set") break;
      if (i === 1) await saveScreenshotAfterPaint(driver, 'tour-step');
      await driver.actions().sendKeys(Key.ARROW_RIGHT).perform();
      await until(`the stop after "${title}"`, async () => {
        const [card] = await driver.findElements(tourCard);
        return card && (await card.getAttribute('aria-label')) !== title ? true : null;
      }, 10_000);
    }
    assert.equal(titles.at(-1), "You're all set");
    const order = (title, id) => (titles.includes(title) ? anchors.indexOf(id) : -1);
    const shell = [
      ['Your World', 'world'],
      ['The Conversation', 'conversation'],
      ['You', 'profile'],
    ];
    for (const [title, id] of shell) assert.ok(order(title, id) >= 0, `${title} is a stop`);
    const byPage = [...shell].sort((a, b) => anchors.indexOf(a[1]) - anchors.indexOf(b[1])).map(([t]) => t);
    assert.deepEqual(titles.filter((t) => byPage.includes(t)), byPage);
    await driver.actions().sendKeys(Key.ESCAPE).perform();
    await until('the tour ended', gone(driver, By.css('[data-walkthrough-overlay]')), 10_000);

    await driver.executeScript("sessionStorage.setItem('olvy_pending_walkthrough', '1')");
    await driver.navigate().refresh();
    await until('the shell again', exists(driver, By.css('button[aria-label="Profile"]')), 30_000);
    await until('the pending tour taken', async () =>
      (await driver.executeScript("return sessionStorage.getItem('olvy_pending_walkthrough')")) === null ? true : null,
    10_000);
    await driver.executeAsyncScript('setTimeout(arguments[arguments.length - 1], 0)');
    assert.equal((await driver.findElements(By.css('[data-walkthrough-overlay]'))).length, 0);
  });

  it('files a support ticket from "Help & tour", and keeps the texts of a refused one', async () => {
    const dialog = By.css('[role="dialog"][aria-labelledby="support-heading"]');
    await openProfileMenu(driver);
    await clickUntil(driver, By.xpath('//button[@role="menuitem"][normalize-space()="Help & tour"]'), 'the support dialog', exists(driver, dialog));
    const subject = By.css('input[placeholder="e.g. Calendar widget not loading events"]');
    const details = By.css('[role="dialog"] textarea');
    await driver.findElement(subject).sendKeys('Calendar is empty');
    await driver.findElement(details).sendKeys('No events since Monday');
    await saveScreenshotAfterPaint(driver, 'support-dialog');
    await clickUntil(driver, buttonNamed('Submit Ticket'), 'the ticket sent', exists(driver, By.xpath('//*[normalize-space()="Ticket submitted"]')));
    const tickets = await journal.entries('support.submitTicket');
    assert.deepEqual(tickets.at(-1).body, { category: 'bug', subject: 'Calendar is empty', body: 'No events since Monday' });
    await until('the form back, empty', exists(driver, subject), 15_000);
    assert.equal(await driver.findElement(subject).getAttribute('value'), '');

    await system.cloud('POST', '/fail-next', { method: 'POST', path: '/support/ticket' });
    await driver.findElement(subject).sendKeys('Second try');
    await driver.findElement(details).sendKeys('Still empty');
    const refused = async () => ((await journal.entries('support.submitTicket')).some((e) => e.status === 500) ? true : null);
    await clickUntil(driver, buttonNamed('Submit Ticket'), 'the refusal journalled', refused);
    await until('the form usable again', exists(driver, By.xpath('//button[normalize-space()="Submit Ticket"][not(@disabled)]')), 10_000);
    assert.equal(await driver.findElement(subject).getAttribute('value'), 'Second try');
    assert.equal((await driver.findElements(By.xpath('//*[normalize-space()="Ticket submitted"]'))).length, 0);
  });
});
