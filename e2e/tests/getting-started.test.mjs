// The getting-started checklist as an onboarded user meets it in the real
// window against the stand-in: its four steps, the world tour (left with
// Escape, then finished), the automation editor, a first task handed to Olvy,
// the pill, and the profile menu bringing the card back after a put-away on
// another device. The screenshots go to build/screenshots/ for a person to look at.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { By, Key } from 'selenium-webdriver';
import { journalOf } from '../lib/cloud.mjs';
import { appOrigin, clickUntil, openProfileMenu, saveScreenshotAfterPaint as screenshot, signInThroughPage } from '../lib/page.mjs';
import { systemForSuite } from '../lib/suite.mjs';
import { until } from '../lib/system.mjs';

const ada = { email: 'ada@harbour.test', password: 'standin-ada-2030' };

const card = By.css('section[aria-label="Getting started"]');
const button = (name) => By.xpath(`//button[normalize-space()=${JSON.stringify(name)} or @aria-label=${JSON.stringify(name)}]`);
const row = (title) => By.xpath(`//section[@aria-label="Getting started"]//li/button[normalize-space()=${JSON.stringify(title)}]`);
const dialog = (name) => By.css(`[role="dialog"][aria-label=${JSON.stringify(name)}]`);
const tourDialog = By.css('[role="dialog"][aria-label^="Tour, step"]');
// The tour card's own buttons: the world's "3D world is off" notice has a "Got it" of its own.
const tourButton = (name) =>
  By.xpath(`//*[@role="dialog"][starts-with(@aria-label, "Tour, step")]//button[normalize-space()=${JSON.stringify(name)}]`);
const firstTask = By.xpath('//*[@role="dialog"][.//h2[normalize-space()="Where Olvy could start"]]');
const exists = (driver, locator) => async () => ((await driver.findElements(locator)).length > 0 ? true : null);
const gone = (driver, locator) => async () => ((await driver.findElements(locator)).length === 0 ? true : null);
/** The text of what `locator` finds, read from the page (a card still fading in has no text for WebDriver). */
const textOf = async (driver, locator) => {
  const [element] = await driver.findElements(locator);
  return element ? driver.executeScript('return arguments[0].textContent', element) : null;
};
const untilText = (driver, locator, pattern, what) =>
  until(what, async () => (pattern.test((await textOf(driver, locator)) ?? '') ? true : null), 20_000);

describe('getting started', { timeout: 300_000 }, () => {
  let driver;
  const system = systemForSuite({ cloud: true, keyring: true }, { ready: (started) => void (driver = started.driver) });
  const journal = journalOf(system);
  const tourName = async () => (await driver.findElement(tourDialog)).getAttribute('aria-label');
  const untilTour = (name) =>
    until(`"${name}"`, async () => {
      const [shown] = await driver.findElements(tourDialog);
      return shown && (await shown.getAttribute('aria-label')) === name ? true : null;
    }, 10_000);

  it('shows the card with the four steps open', async () => {
    // The seeded account starts with the card put away.
    await system.cloud('PATCH', '/onboarding/checklist', { dismissed_at: null });
    await driver.get(`${appOrigin}/?webgl=off`);
    await signInThroughPage(driver, ada);
    await until('the getting-started card', exists(driver, card), 30_000);
    await untilText(driver, card, /Four left/, 'the remaining steps');
    const rows = await driver.executeScript(
      'return [...arguments[0].querySelectorAll("li")].map((li) => li.textContent)',
      await driver.findElement(card),
    );
    assert.deepEqual(rows, ['Take the tour', 'Connect your platforms and tools', 'Put something on autopilot', 'Watch Olvy work']);
    assert.match(await textOf(driver, card), /Tap a step to open it/);
    await screenshot(driver, 'getting-started-card');
  });

  it('tours the world: Escape leaves completing nothing, "Got it" completes the step', async () => {
    const drawerOpen = () =>
      driver.executeScript('return document.querySelector(\'[aria-label="Conversation drawer"]\')?.dataset.open');
    await driver.executeScript("window.dispatchEvent(new CustomEvent('olvy:conversation-drawer', { detail: { open: false } }))");
    await until('the drawer closed', async () => ((await drawerOpen()) === 'false' ? true : null), 10_000);
    await clickUntil(driver, row('Take the tour'), 'the tour', exists(driver, tourDialog));
    assert.equal(await tourName(), 'Tour, step 1 of 5: Chat panel');
    await until('the drawer opened by the tour', async () => ((await drawerOpen()) === 'true' ? true : null), 10_000);

    await driver.actions().sendKeys(Key.ARROW_RIGHT).perform();
    await untilTour('Tour, step 2 of 5: Configure panel');
    // The spotlight settles around the Olvy controls, 10 px out on every side.
    await until('the spotlight around the Olvy controls', async () => {
      const [spot, bar] = await driver.executeScript(`
        const box = (e) => e && e.getBoundingClientRect().toJSON();
        return [box(document.querySelector('[data-tour-spotlight]')),
                box(document.querySelector('[role="toolbar"][aria-label="Olvy controls"]'))];`);
      if (!spot || !bar || bar.width === 0) return null;
      const near = (a, b) => Math.abs(a - b) < 1.5;
      return near(spot.left, bar.left - 10) && near(spot.top, bar.top - 10) && near(spot.width, bar.width + 20)
        ? true
        : null;
    }, 10_000);
    await screenshot(driver, 'getting-started-tour-stop');
    await driver.actions().sendKeys(Key.ESCAPE).perform();
    await until('the tour closed', gone(driver, tourDialog), 10_000);
    assert.deepEqual(await journal.entries('onboardingChecklist.complete'), []);

    await clickUntil(driver, row('Take the tour'), 'the tour again', exists(driver, tourDialog));
    for (let stop = 1; stop < 5; stop += 1) {
      const name = await tourName();
      await clickUntil(driver, tourButton('Next'), `the stop after "${name}"`, async () =>
        (await tourName()) !== name ? true : null,
      );
    }
    assert.equal(await tourName(), 'Tour, step 5 of 5: The brain HUD');
    await clickUntil(driver, tourButton('Got it'), 'the tour finished', gone(driver, tourDialog));
    await journal.until('onboardingChecklist.complete', 1, 10_000);
    const [completed] = await journal.entries('onboardingChecklist.complete');
    assert.deepEqual([completed.method, completed.path], ['POST', '/onboarding/checklist/tour/complete']);
    await untilText(driver, card, /Three left/, '"Three left"');
    const done = await driver.executeScript(
      'return arguments[0].querySelector("li [aria-label=Done]") !== null && arguments[0].querySelector("li").textContent',
      await driver.findElement(card),
    );
    assert.equal(done, 'Take the tour');
  });

  it('opens a new automation from "Put something on autopilot"', async () => {
    await clickUntil(driver, row('Put something on autopilot'), 'the automation editor', exists(driver, dialog('New Automation')));
    const cancel = By.xpath('//*[@aria-label="New Automation"]//button[normalize-space()="Cancel"]');
    await clickUntil(driver, cancel, 'the editor closed', gone(driver, dialog('New Automation')));
  });

  it('hands a first task to Olvy from "Watch Olvy work"', async () => {
    await clickUntil(driver, row('Watch Olvy work'), 'the first-task dialog', exists(driver, firstTask));
    const suggestion = By.xpath(`//*[@role="dialog"]//button[.//span[normalize-space()="Sort this week's inbox"]]`);
    await until('the suggestions', exists(driver, suggestion), 20_000);
    const rows = await driver.executeScript('return arguments[0].querySelectorAll("button:not([aria-label])").length', await driver.findElement(firstTask));
    assert.equal(rows, 3);
    assert.match(await textOf(driver, firstTask), /in Gmail/i);
    await clickUntil(driver, suggestion, 'the dialog closed', gone(driver, firstTask));
    const message = "First task: Go through this week's inbox and sort what needs me.";
    await until('the message sent', async () =>
      (await journal.entries('conversations.sendMessage')).some((e) => e.body?.content === message) ? true : null,
    30_000);
    assert.equal((await journal.entries('onboardingChecklist.startFirstTask')).at(-1).path, '/onboarding/first-task-suggestions/s1/start');
    await until('the step journalled', async () =>
      (await journal.entries('onboardingChecklist.complete')).some((e) => e.path === '/onboarding/checklist/first_task/complete') ? true : null,
    10_000);
  });

  it('collapses into the pill and comes back from it', async () => {
    await clickUntil(driver, button('Collapse'), 'the pill', exists(driver, button('Open getting started')));
    await journal.until('onboardingChecklist.collapse', 1, 10_000);
    assert.deepEqual((await journal.entries('onboardingChecklist.collapse')).map((e) => e.body), [{ collapsed: true }]);
    await screenshot(driver, 'getting-started-pill');
    await clickUntil(driver, button('Open getting started'), 'the card back', exists(driver, button('Collapse')));
  });

  it('comes back from the profile menu after a put-away on another device', async () => {
    await system.cloud('PATCH', '/onboarding/checklist', { dismissed_at: '2026-01-01T00:00:00Z' });
    await until('the card put away', gone(driver, card), 20_000);
    await openProfileMenu(driver);
    const item = By.xpath('//button[@role="menuitem"][normalize-space()="Getting started"]');
    await clickUntil(driver, item, 'the card back', exists(driver, card));
    const resets = await journal.entries('onboardingChecklist.reset');
    assert.deepEqual(resets.map((e) => [e.method, e.path]), [['POST', '/onboarding/checklist/reset']]);
  });
});
