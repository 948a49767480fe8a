// The first-run setup as a user not yet onboarded meets it in the real window:
// the AI notice, two areas, a goal for each (a suggestion and a typed one),
// the saved answers in the stand-in's journal, and the machine step again
// after a reload, without the way back; then Safari and the microphone (the
// simulated Mac's is not yet asked and answers its prompt with "authorized"),
// into the world with Olvy's first greeting; and, in a second run, Chrome
// paired through the test extension in headless Chromium. Screenshots go to
// build/screenshots/.
import assert from 'node:assert/strict';
import { once } from 'node:events';
import { mkdir, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';
import { By } from 'selenium-webdriver';
import { startChromiumWithExtension } from '../lib/chromium.mjs';
import { journalOf, untilCloudActionsListen } from '../lib/cloud.mjs';
import { appOrigin, clickOn, clickUntil, saveScreenshotAfterPaint, signInThroughPage } from '../lib/page.mjs';
import { systemForSuite } from '../lib/suite.mjs';
import { freePort, until } from '../lib/system.mjs';

const user = { email: 'ada@harbour.test', password: 'standin-ada-2030' };

const setup = By.css('[role="dialog"][aria-label="Setting up your world"]');
const text = (words) => By.xpath(`//*[normalize-space()=${JSON.stringify(words)}]`);
const button = (name) => By.xpath(`//button[normalize-space()=${JSON.stringify(name)} or @aria-label=${JSON.stringify(name)}]`);
const exists = (driver, locator) => async () => ((await driver.findElements(locator)).length > 0 ? true : null);

const greeting = "Hi, I'm Olvy. Your world is set up — tell me what you'd like to start with.";
const pendingPrefix = 'olvy_first_run_machine_pending_';

describe('the first-run setup', { timeout: 300_000 }, () => {
  const home = join(tmpdir(), `olvy-first-run-${process.pid}`);
  const extraEnv = {};
  let driver, browser;
  before(async () => {
    await rm(home, { recursive: true, force: true });
    await mkdir(home, { recursive: true });
    extraEnv.OLVY_RELAY_PORT = String(await freePort());
  });
  const system = systemForSuite(
    { cloud: true, keyring: true, extraEnv },
    { ready: (started) => void (driver = started.driver) },
  );
  after(async () => {
    // Chromium writes its profile until it has gone.
    if (browser && browser.exitCode === null && browser.signalCode === null) {
      const gone = once(browser, 'exit');
      browser.kill();
      await gone;
    }
    // Its helper processes may still be writing for a moment after it.
    await rm(home, { recursive: true, force: true, maxRetries: 10, retryDelay: 200 });
  });
  const journal = journalOf(system);
  const group = (name) => By.css(`[role="dialog"] [role="group"][aria-label=${JSON.stringify(name)}]`);
  const textOf = async (locator) => {
    const found = await driver.findElements(locator);
    // The text as written: badges are drawn in capitals.
    return found.length > 0 ? (await found[0].getAttribute('textContent')).trim() : '';
  };
  const checkbox = (name) => By.css(`[role="dialog"] [role="checkbox"][aria-label=${JSON.stringify(name)}]`);
  const choose = (name) =>
    clickUntil(driver, checkbox(name), name, async () => (await driver.findElement(checkbox(name)).getAttribute('aria-checked')) === 'true');
  let pendingKey;
  const press = async (locator) => {
    const element = await driver.findElement(locator);
    await driver.executeScript("arguments[0].scrollIntoView({ block: 'nearest' })", element);
    await clickOn(driver, element);
  };

  it('leads a new user from the AI notice through areas and goals to the machine step', async () => {
    await system.cloud('PATCH', '/user', { onboarding_complete: false });
    await signInThroughPage(driver, user);
    await until('the setup', exists(driver, setup), 30_000);
    await until('the AI notice', exists(driver, text("You're interacting with AI.")), 10_000);
    await clickUntil(driver, button('Enter'), 'the areas', exists(driver, text('What should your world be built around?')));
    assert.equal(await driver.findElement(button('Next')).isEnabled(), false);
    for (const area of ['Business & Operations', 'Finance & Legal']) {
      const card = By.css(`[role="checkbox"][aria-label="${area}"]`);
      await clickUntil(driver, card, area, async () => (await driver.findElement(card).getAttribute('aria-checked')) === 'true');
    }
    await saveScreenshotAfterPaint(driver, 'first-run-interests');
    await clickUntil(driver, button('Next'), 'the goals', exists(driver, text('Give each area a goal.')));
    const chip = button('Get my inbox and calendar under control');
    await clickUntil(driver, chip, 'the chip taken', async () => (await driver.findElement(chip).getAttribute('aria-pressed')) === 'true');
    await driver
      .findElement(By.css('input[aria-label="What money or paperwork job needs to stop being a job?"]'))
      .sendKeys('  Be ready for tax season  ');
    await saveScreenshotAfterPaint(driver, 'first-run-goals');
    await clickUntil(driver, button('Next'), 'the machine step', exists(driver, text('Give Olvy her hands, eyes and ears.')));
    const [saved] = await journal.entries('onboarding.submitInterests');
    assert.deepEqual(saved.body, {
      interests: ['business-ops', 'finance-legal'],
      goal: 'Get my inbox and calendar under control',
      goal_domains: ['business', 'money'],
      goals: [
        { interest_id: 'business-ops', goal: 'Get my inbox and calendar under control' },
        { interest_id: 'finance-legal', goal: 'Be ready for tax season' },
      ],
    });
    await until('the team activated', async () => ((await journal.entries('onboarding.activateTeam')).length > 0 ? true : null), 10_000);
    assert.deepEqual((await journal.entries('onboarding.activateTeam'))[0].body, { helper_names: [] });
    assert.ok((await driver.findElements(button('Back'))).length > 0);
    await saveScreenshotAfterPaint(driver, 'first-run-machine');
  });

  it('comes back at the machine step after a reload, without "Back"', async () => {
    await driver.get(`${appOrigin}/?webgl=off`);
    await until('the machine step again', exists(driver, text('Give Olvy her hands, eyes and ears.')), 30_000);
    assert.equal((await driver.findElements(button('Back'))).length, 0);
  });

  it('takes Safari and the microphone, then enters the world with Olvy greeting in the open drawer', async () => {
    pendingKey = await driver.executeScript(
      'return Object.keys(localStorage).find((key) => key.startsWith(arguments[0])) ?? null',
      pendingPrefix,
    );
    assert.ok(pendingKey, 'the machine step is pending');
    await choose('Safari');
    await clickUntil(driver, button("I've done these"), 'Safari set up', exists(driver, text('Safari is set up.')));
    for (const row of ['Reading the screen', 'Seeing the screen']) {
      await until(`"${row}" on`, async () => ((await textOf(group(row))).endsWith('On') ? true : null), 10_000);
    }
    const hearing = group('Hearing you');
    const enable = By.xpath(
      '//*[@role="dialog"]//*[@role="group"][@aria-label="Hearing you"]//button[normalize-space()="Enable"]',
    );
    await until('"Enable" for the microphone', exists(driver, enable), 10_000);
    assert.equal(await driver.findElement(button('Enter your world')).isEnabled(), false);
    // When the row turns "On", in the page's own time from the press.
    await driver.executeScript(
      `const row = document.querySelector(arguments[0]);
       window.__hearing = { pressedAt: null, onAt: null };
       const note = () => {
         if (window.__hearing.pressedAt !== null && window.__hearing.onAt === null && row.textContent.endsWith('On'))
           window.__hearing.onAt = performance.now();
       };
       new MutationObserver(note).observe(row, { subtree: true, childList: true, characterData: true });
       row.querySelector('button').addEventListener('click', () => (window.__hearing.pressedAt = performance.now()), { capture: true });`,
      '[role="dialog"] [role="group"][aria-label="Hearing you"]',
    );
    await press(enable);
    const timing = await until(
      'the microphone on',
      async () => {
        const seen = await driver.executeScript('return window.__hearing;');
        return seen.onAt !== null ? seen : null;
      },
      10_000,
    );
    assert.ok(timing.onAt - timing.pressedAt <= 1500, JSON.stringify(timing));
    assert.ok((await textOf(hearing)).endsWith('On'));
    await until('"Enter your world" enabled', async () => (await driver.findElement(button('Enter your world')).isEnabled()) || null, 5_000);

    // The greeting comes on the tenant stream; the page must be listening first.
    await untilCloudActionsListen(system);
    await press(button('Enter your world'));
    await until('the setup gone', async () => ((await driver.findElements(setup)).length === 0 ? true : null), 20_000);
    const [trigger] = await until('the greeting asked for', async () => {
      const entries = await journal.entries('onboarding.triggerFirstMessage');
      return entries.length > 0 ? entries : null;
    }, 10_000);
    assert.deepEqual(trigger.body, { brief: 'world' });
    await until(
      'the greeting in the open drawer',
      async () => {
        const state = await driver.executeScript(
          `const drawer = document.querySelector('[aria-label="Conversation drawer"]');
           const replies = [...document.querySelectorAll('[aria-label="Messages"] li[data-role="assistant"] .chat-content')];
           return { open: drawer?.dataset.open ?? null, replies: replies.map((e) => e.textContent) };`,
        );
        return state.open === 'true' && state.replies.includes(greeting) ? true : null;
      },
      20_000,
    );
    await until(
      'the switcher',
      async () => {
        const tabs = await driver.findElements(By.css('[data-world-switcher] [role="tab"]'));
        return tabs.length > 0 && (await tabs[0].isDisplayed()) ? true : null;
      },
      10_000,
    );
    assert.equal(await driver.executeScript('return localStorage.getItem(arguments[0]);', pendingKey), null);
  });

  it('pairs Chrome through the test extension in a second run', async () => {
    // A run left during the machine step: the app opened again resumes there.
    await driver.executeScript('localStorage.setItem(arguments[0], "1");', pendingKey);
    await driver.get(`${appOrigin}/?webgl=off`);
    await until('the machine step again', exists(driver, text('Give Olvy her hands, eyes and ears.')), 30_000);
    await choose('Chrome');
    const bridge = group('The Olvy OS Browser Bridge');
    const code = await until(
      'the pairing code',
      async () => {
        const found = await driver.findElements(By.css('[role="dialog"] [data-pairing-code]'));
        const value = found.length > 0 ? (await found[0].getText()).trim() : '';
        return /^\d{6}$/.test(value) ? value : null;
      },
      20_000,
    );
    browser = await startChromiumWithExtension({ home, code, port: Number(extraEnv.OLVY_RELAY_PORT) });
    await until('"Chrome paired"', async () => (/Chrome paired/.test(await textOf(bridge)) ? true : null), 60_000);
    await saveScreenshotAfterPaint(driver, 'first-run-chrome-paired');
  });
});
