// The calendar as the seeded business user meets it in the real window against
// the cloud stand-in: the month with today's events, the calendars that count,
// an event made, one deleted from the holiday calendar, a showing request whose
// approval fails, and the notice when no calendar is connected. Screenshots go
// to build/screenshots/ for a person to look at.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { By } from 'selenium-webdriver';
import { journalOf } from '../lib/cloud.mjs';
import { clickUntil, isViewShown, openView, saveScreenshot, signInThroughPage } from '../lib/page.mjs';
import { systemForSuite } from '../lib/suite.mjs';
import { until } from '../lib/system.mjs';

const grace = { email: 'grace@acme.test', password: 'standin-grace-2030' };
const WORK = 'grace@acme.test';
const HOLIDAYS = 'en.usa#holiday@group.v.calendar.google.com';

const two = (n) => String(n).padStart(2, '0');
const now = new Date();
const today = `${now.getFullYear()}-${two(now.getMonth() + 1)}-${two(now.getDate())}`;

const byText = (role, text) =>
  By.xpath(`//*[@role=${JSON.stringify(role)}][normalize-space()=${JSON.stringify(text)}]`);
const buttonNamed = (name) =>
  By.xpath(`//button[normalize-space()=${JSON.stringify(name)} or @aria-label=${JSON.stringify(name)}]`);
const dayPanelRow = (title) =>
  By.xpath(`//section[@aria-label="Day"]//button[.//*[normalize-space()=${JSON.stringify(title)}]]`);
const dialogNamed = (name) => By.css(`[role="dialog"][aria-label=${JSON.stringify(name)}]`);

describe('the calendar', { timeout: 300_000 }, () => {
  let driver;
  const system = systemForSuite({ cloud: true, keyring: true }, { ready: (started) => void (driver = started.driver) });
  const journal = journalOf(system);
  const present = (locator) => async () => ((await driver.findElements(locator)).length > 0 ? true : null);
  const gone = (locator) => async () => ((await driver.findElements(locator)).length === 0 ? true : null);
  const click = (locator, what, reached) => clickUntil(driver, locator, what, reached);

  it('shows the month with today’s events, read over every calendar', async () => {
    await signInThroughPage(driver, grace);
    await openView(driver, 'Calendar');
    await until('today’s events', present(dayPanelRow('Team sync')), 20_000);
    await until('the menu of both calendars', present(buttonNamed('All (2)')), 10_000);
    const [read] = await journal.entries('calendar.listEvents');
    assert.ok(read.query.time_min && read.query.time_max, 'the window is sent');
    assert.equal(read.query.calendar_ids, undefined, 'no calendar named while all count');
    await saveScreenshot(driver, 'calendar-month');
  });

  it('reads only the work calendar once Holidays is cleared, and remembers it', async () => {
    await journal.mark();
    await click(buttonNamed('All (2)'), 'the calendar menu', present(By.css('[role="menu"][aria-label="Calendars"]')));
    await click(byText('menuitemcheckbox', 'Holidays'), 'Holidays cleared', present(buttonNamed('1/2')));
    await until(
      'a read of the work calendar',
      async () =>
        (await journal.entries('calendar.listEvents')).some((e) => e.query.calendar_ids === WORK) ? true : null,
      10_000,
    );
    assert.equal(
      await driver.executeScript("return localStorage.getItem('olvy_calendar_enabled')"),
      JSON.stringify([WORK]),
    );
    await until('Office closed hidden', gone(dayPanelRow('Office closed')), 10_000);
    await click(byText('menuitemcheckbox', 'Holidays'), 'Holidays back', present(buttonNamed('All (2)')));
    await click(By.xpath('//h1[normalize-space()="Calendar"]'), 'the menu closed', gone(By.css('[role="menu"]')));
    await until('Office closed back', present(dayPanelRow('Office closed')), 10_000);
  });

  it('creates an event on today from "+" at 9 to 10 on the work calendar', async () => {
    await journal.mark();
    await click(buttonNamed('New event'), 'the new event dialog', present(dialogNamed('New Event')));
    const title = await driver.findElement(By.css('[role="dialog"] input[placeholder="Event title..."]'));
    await title.sendKeys('Walkthrough');
    await saveScreenshot(driver, 'calendar-dialog-create');
    await click(buttonNamed('Create'), 'the dialog closed', gone(dialogNamed('New Event')));
    const [created] = await journal.entries('calendar.createEvent');
    assert.deepEqual(
      { ...created.body, guests: undefined },
      {
        title: 'Walkthrough',
        all_day: false,
        location: '',
        description: '',
        calendar_id: WORK,
        guests: undefined,
        start: `${today}T09:00:00`,
        end: `${today}T10:00:00`,
      },
    );
    assert.equal(created.status, 201);
    await journal.mark(created.seq);
    await journal.until('calendar.listEvents', 1, 10_000);
    await until('the new event listed', present(dayPanelRow('Walkthrough')), 10_000);
  });

  it('deletes "Office closed" from the holiday calendar', async () => {
    await journal.mark();
    await click(dayPanelRow('Office closed'), 'its details', present(dialogNamed('Event Details')));
    await saveScreenshot(driver, 'calendar-dialog-view');
    await click(buttonNamed('Delete'), 'the dialog closed', gone(dialogNamed('Event Details')));
    const [deleted] = await journal.entries('calendar.deleteEvent');
    assert.equal(deleted.query.calendar_id, HOLIDAYS);
    assert.equal(deleted.status, 204);
    await until('Office closed gone', gone(dayPanelRow('Office closed')), 10_000);
  });

  it('keeps a showing request open with the cloud’s sentence when the approval fails', async () => {
    await system.cloud('POST', '/fail-next', {
      operation: 'calendar.approveEvent',
      status: 409,
      detail: 'The prospect withdrew.',
    });
    await click(dayPanelRow('Showing: 12 Elm St'), 'the showing request', present(dialogNamed('Showing Request')));
    await saveScreenshot(driver, 'calendar-dialog-showing');
    const alert = By.css('[role="dialog"] [role="alert"]');
    await click(buttonNamed('Approve'), 'the failure said', present(alert));
    assert.equal(await driver.findElement(alert).getText(), 'The prospect withdrew.');
    assert.equal((await driver.findElements(dialogNamed('Showing Request'))).length, 1);
    await click(buttonNamed('Close'), 'the dialog closed', gone(dialogNamed('Showing Request')));
  });

  it('shows the notice without reading events when no calendar is connected, and leads to Integrations', async () => {
    await system.cloud('PUT', '/calendar', { connected: false });
    await journal.mark();
    await driver.navigate().refresh();
    await openView(driver, 'Calendar');
    const notice = By.xpath('//h2[normalize-space()="Google Calendar Not Connected"]');
    await until('the notice', present(notice), 20_000);
    await saveScreenshot(driver, 'calendar-not-connected');
    await click(buttonNamed('Open Integrations'), 'the integrations view', () => isViewShown(driver, 'Integrations'));
    assert.deepEqual(await journal.entries('calendar.listEvents'), []);
    await system.cloud('PUT', '/calendar', { connected: true });
  });
});
