// The automations view as a new user meets it, on a machine in New York: the
// empty view, a weekly automation made in the editor, one stored elsewhere
// arriving on its own, and a typed-name deletion.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { By } from 'selenium-webdriver';
import { journalOf } from '../lib/cloud.mjs';
import { clickOn, openView, saveScreenshot, saveScreenshotAfterPaint, signInThroughPage } from '../lib/page.mjs';
import { systemForSuite } from '../lib/suite.mjs';
import { cloudOrigin, until } from '../lib/system.mjs';

// The stand-in's seeded personal user (cloud-standin/README.md).
const user = { email: 'ada@harbour.test', password: 'standin-ada-2030' };
const WEEKDAYS = ['Sun', 'Mon', 'Tue', 'Wed', 'Thu', 'Fri', 'Sat'];

const textOf = (element) => element.getAttribute('textContent');
const byText = (tag, text) => By.xpath(`//${tag}[normalize-space()=${JSON.stringify(text)}]`);
const card = (name) => By.css(`[role="button"][aria-label="${name}"]`);

/** The 12-hour clock the descriptions use. */
function timeText(hour, minute) {
  const twelve = hour % 12 === 0 ? 12 : hour % 12;
  return `${twelve}${minute === 0 ? '' : `:${String(minute).padStart(2, '0')}`} ${hour < 12 ? 'AM' : 'PM'}`;
}

describe('automations', { timeout: 300_000 }, () => {
  let driver;
  const system = systemForSuite(
    { cloud: true, keyring: true, extraEnv: { TZ: 'America/New_York' } },
    {
      ready: async (started) => {
        driver = started.driver;
        await signInThroughPage(driver, user);
        await openView(driver, 'Automations');
      },
    },
  );

  const journal = journalOf(system);
  const find = (locator, what, ms = 20_000) =>
    until(what, async () => (await driver.findElements(locator))[0] ?? null, ms);
  async function press(element) {
    await driver.executeScript("arguments[0].scrollIntoView({ block: 'center' })", element);
    await clickOn(driver, element);
  }
  async function type(locator, text) {
    const field = await find(locator, `the field ${locator}`);
    await press(field);
    await field.sendKeys(text);
  }
  async function storeTask(fields) {
    const token = await driver.executeScript("return localStorage.getItem('olvy_jwt')");
    const answer = await fetch(`${cloudOrigin}/api/recurring-tasks`, {
      method: 'POST',
      headers: { Authorization: `Bearer ${token}`, 'Content-Type': 'application/json' },
      body: JSON.stringify({ trigger_type: 'cron', target_agent_type: 'olvy', prompt: 'Do it', ...fields }),
    });
    assert.equal(answer.status, 201);
    return answer.json();
  }

  it('says the machine time zone and that there are no automations yet', async () => {
    const line = await find(
      By.xpath('//h1[normalize-space()="Automations"]/following-sibling::p[contains(., "Timezone:")]'),
      'the header line',
    );
    assert.match(await textOf(line), /Timezone: America\/New_York$/);
    await find(byText('h2', 'No automations yet'), 'the empty state');
    await saveScreenshot(driver, 'automations-empty');
  });

  it('creates a weekly automation for Olvy with its cron and description in New York time', async () => {
    await press(await find(By.xpath('//button[normalize-space()="Create Automation"]'), 'Create Automation'));
    await find(By.css('[role="dialog"][aria-label="New Automation"]'), 'the editor');
    await type(By.css('input[placeholder="Automation name"]'), 'Weekly brief');
    await type(By.css('textarea[placeholder^="What should the agent do?"]'), 'Sum up the week');
    await saveScreenshot(driver, 'automations-editor');
    await press(await find(By.xpath('//button[normalize-space()="Create Automation" and not(@disabled)]'), 'Save'));
    const [created] = await until(
      'the create',
      async () => {
        const entries = await journal.entries('recurringTasks.create');
        return entries.length > 0 ? entries : null;
      },
      20_000,
    );
    assert.equal(created.method, 'POST');
    assert.equal(created.path, '/recurring-tasks');
    const body = created.body;
    assert.equal(body.trigger_type, 'cron');
    assert.equal(body.target_agent_type, 'olvy');
    assert.equal(body.target_companion_id, null);
    assert.equal(body.timezone, 'America/New_York');
    const cron = /^(\d+) (\d+) \* \* (\d)$/.exec(body.schedule_cron);
    assert.ok(cron, `a weekly cron (${body.schedule_cron})`);
    const [, minute, hour, dow] = cron.map(Number);
    assert.equal(body.schedule_human_readable, `Weekly on ${WEEKDAYS[dow]} at ${timeText(hour, minute)}`);
    await find(card('Weekly brief'), 'the new card');
  });

  it('shows a task stored elsewhere once the cloud says so, and opens it as every two weeks', async () => {
    await storeTask({
      name: 'Fortnightly',
      schedule_cron: '0 9 * * 1',
      schedule_human_readable: 'Every 2 weeks on Mon at 9 AM',
    });
    const fortnightly = await find(card('Fortnightly'), 'the stored task without a reload');
    assert.match(await textOf(fortnightly), /Every 2 weeks on Mon at 9 AM/);
    await press(fortnightly);
    await find(By.xpath('//button[@aria-haspopup="listbox" and normalize-space()="Every 2 weeks"]'), '"Every 2 weeks"');
    await press(await find(byText('button', 'Cancel'), 'Cancel'));
  });

  it('sends one run for two quick Run now presses and shows the run on the card', async () => {
    const stored = await storeTask({
      name: 'Run twice',
      schedule_cron: '0 8 * * *',
      schedule_human_readable: 'Daily at 8 AM',
    });
    const task = await find(card('Run twice'), 'the task');
    assert.match(await textOf(task), /Daily at 8 AM · 0 runs/);
    // The stand-in journals a call once answered, 1.5 s after it came, so the
    // page's own calls are counted as they start.
    await driver.executeScript(`
      const sent = (window.__runNowCalls = []);
      const original = window.fetch;
      window.fetch = (input, init) => {
        const url = String(input instanceof Request ? input.url : input);
        if (url.includes('/run-now')) sent.push(url);
        return original(input, init);
      };`);
    const run = await task.findElement(By.css('button[title="Run now"]'));
    await press(run);
    await press(run);
    // The second press came while the first run was still going.
    assert.match(await textOf(task), /· 0 runs/);
    await until(
      'the card to show the run',
      async () => ((await textOf(await find(card('Run twice'), 'the task'))).includes('· 1 runs') ? true : null),
      20_000,
    );
    const calls = await driver.executeScript('return window.__runNowCalls');
    assert.equal(calls.length, 1, calls.join(', '));
    const runs = await journal.entries('recurringTasks.runNow');
    assert.deepEqual(
      runs.map(({ method, path }) => `${method} ${path}`),
      [`POST /recurring-tasks/${stored.id}/run-now`],
    );
    await saveScreenshotAfterPaint(driver, 'automations-view');
  });

  it('deletes "My Task" once its name is typed in any letter case with spaces around it', async () => {
    const stored = await storeTask({
      name: 'My Task',
      schedule_cron: '0 9 * * *',
      schedule_human_readable: 'Daily at 9 AM',
    });
    const mine = await find(card('My Task'), 'the task');
    await press(await mine.findElement(By.css('button[title="Delete"]')));
    const field = await find(By.css('[role="alertdialog"] input[aria-label="Name to confirm"]'), 'the confirmation');
    await field.sendKeys('  my task ');
    await press(
      await find(By.xpath('//*[@role="alertdialog"]//button[normalize-space()="Delete" and not(@disabled)]'), 'Delete'),
    );
    const [removed] = await until(
      'the delete',
      async () => {
        const entries = await journal.entries('recurringTasks.remove');
        return entries.length > 0 ? entries : null;
      },
      20_000,
    );
    assert.equal(removed.method, 'DELETE');
    assert.equal(removed.path, `/recurring-tasks/${stored.id}`);
    await until(
      'the card to go',
      async () => ((await driver.findElements(card('My Task'))).length === 0 ? true : null),
      20_000,
    );
  });
});
