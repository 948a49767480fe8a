// The calendar widget as the seeded personal user meets it on a dashboard's
// Calendar card, against the cloud stand-in: this month's events read
// with a week either side, the view chosen by keyboard and kept across a
// reload, and "Today" brought back. Screenshots of the three views go to
// build/screenshots/ for a person to look at.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { By, Key } from 'selenium-webdriver';
import { asOtherDevice, journalOf } from '../lib/cloud.mjs';
import { clickUntil, openView, saveScreenshot, signInThroughPage } from '../lib/page.mjs';
import { systemForSuite } from '../lib/suite.mjs';
import { until } from '../lib/system.mjs';

const ada = { email: 'ada@harbour.test', password: 'standin-ada-2030' };
const board = 'Diary';

const widget = '[data-calendar-view]';
const radio = (name) => By.xpath(`//*[@role="radiogroup"][@aria-label="Calendar view"]/*[normalize-space()="${name}"]`);
const labelled = (name) => By.css(`${widget} button[aria-label="${name}"]`);

describe('the calendar widget', { timeout: 300_000 }, () => {
  let driver;
  const system = systemForSuite({ cloud: true, keyring: true }, { ready: (started) => void (driver = started.driver) });
  const journal = journalOf(system);
  const textOf = (selector) =>
    driver.executeScript(`return document.querySelector(arguments[0])?.textContent ?? ''`, selector);
  const viewShown = (view) => async () =>
    (await driver.executeScript(`return document.querySelector('${widget}')?.dataset.calendarView ?? null`)) === view
      ? true
      : null;

  async function screenshot(name) {
    const [element] = await driver.findElements(By.css(widget));
    await driver.executeScript("arguments[0].scrollIntoView({ block: 'center' })", element);
    await saveScreenshot(driver, name);
  }

  it("shows this month with today's events, read with a week either side", async () => {
    const cards = [{ id: 'card-calendar', type: 'calendar', title: 'Calendar', config: {} }];
    assert.equal((await asOtherDevice(ada, 'POST', '/dashboards', { name: board, cards })).status, 201);
    await signInThroughPage(driver, ada);
    await openView(driver, board);
    await until(
      'the widget with Dentist',
      async () => ((await textOf(widget)).includes('Dentist') ? true : null),
      30_000,
    );
    const now = new Date();
    const title = now.toLocaleDateString('en-US', { month: 'long', year: 'numeric' }).toUpperCase();
    assert.equal(await textOf(`${widget} h3`), title);
    const [read] = await journal.entries('calendar.listEvents');
    assert.equal(read.query.time_min, new Date(now.getFullYear(), now.getMonth(), 1 - 7).toISOString());
    assert.equal(read.query.time_max, new Date(now.getFullYear(), now.getMonth() + 1, 1 + 7).toISOString());
    await screenshot('calendar-widget-month');
  });

  it('takes the week view from the keyboard and keeps it across a reload', async () => {
    // This engine does not focus a button on a click; a keyboard user tabs to it.
    await driver.executeScript('arguments[0].focus()', await driver.findElement(radio('Month')));
    await driver.switchTo().activeElement().sendKeys(Key.ARROW_RIGHT);
    await until('the week view', viewShown('week'), 10_000);
    assert.equal(await driver.executeScript("return localStorage.getItem('olvy_calendar_view')"), 'week');
    await driver.navigate().refresh();
    await openView(driver, board);
    await until('the week view again', viewShown('week'), 30_000);
    assert.equal(await driver.findElement(radio('Week')).getAttribute('aria-checked'), 'true');
    const now = new Date();
    const weekMin = new Date(now.getFullYear(), now.getMonth(), now.getDate() - now.getDay() - 7).toISOString();
    await until(
      'the week read',
      async () => ((await journal.entries('calendar.listEvents')).some((e) => e.query.time_min === weekMin) ? true : null),
      10_000,
    );
    await screenshot('calendar-widget-week');
  });

  it('reads the next week, and "Today" comes back', async () => {
    const today = labelled('Jump to today');
    assert.equal(await driver.findElement(today).isEnabled(), false);
    await journal.mark();
    await clickUntil(driver, labelled('Next Week'), 'Today enabled', async () => driver.findElement(today).isEnabled());
    await journal.until('calendar.listEvents', 1, 10_000);
    await clickUntil(driver, today, 'Today disabled', async () => !(await driver.findElement(today).isEnabled()));
  });

  it('shows the day view', async () => {
    await clickUntil(driver, radio('Day'), 'the day view', viewShown('day'));
    await until(
      'the day footer',
      async () => {
        const text = await textOf(widget);
        return /\d+ events?|Connect a calendar|No events/.test(text) ? true : null;
      },
      10_000,
    );
    await screenshot('calendar-widget-day');
    await clickUntil(driver, radio('Month'), 'the month view', viewShown('month'));
  });
});
