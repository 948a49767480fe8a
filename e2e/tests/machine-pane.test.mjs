// A companion in the cloud drives an app on a simulated two-monitor Mac, as a
// new user meets it: the consent card, the driving banner with its Stop and
// Resume, and the machine pane's list of allowed apps.
import assert from 'node:assert/strict';
import { join } from 'node:path';
import { describe, it } from 'node:test';
import { By } from 'selenium-webdriver';
import { clickOn, installBridge, invoke, openSettings, signInThroughPage } from '../lib/page.mjs';
import { systemForSuite } from '../lib/suite.mjs';
import { root, until } from '../lib/system.mjs';
import { journalOf, untilCloudActionsListen } from '../lib/cloud.mjs';

// The stand-in's seeded user (cloud-standin/README.md).
const user = { email: 'ada@harbour.test', password: 'standin-ada-2030' };
// Sketchbook sits below the middle of the right monitor, towards its left.
const clickSketchbook = { verb: 'click_at', args: { monitor: 'right', nx: 0.265, ny: 0.787 }, helper_name: 'Pax' };
const clicked = 'Clicked at 26% across, 79% down monitor 2 (right) in Sketchbook.';
const stopped = 'The user hit STOP — no more actions run on this Mac until they resume from the driving indicator.';

const bannerSelector = '[role="status"][aria-label="Driving indicator"]';
// A consent card; the 3D-off notice shares its frame and role.
const consentCard = '[role="alertdialog"]:not([aria-label^="The 3D world is off"])';

// The machine pane in the settings window.
const paneSelector = By.css('[data-settings-window] [data-section="machine"]');

describe('the machine pane and its consent cards', { timeout: 240_000 }, () => {
  let driver;

  const system = systemForSuite(
    {
      cloud: true,
      keyring: true,
      extraEnv: { OLVY_SCENARIO: join(root, 'tests/scenarios/two_monitors_pointer.json') },
    },
    { ready: signIn },
  );

  async function signIn(started) {
    driver = started.driver;
    await signInThroughPage(driver, user);
    await untilCloudActionsListen(system);
    await installBridge(driver);
    // Every text the banner shows, in order, however briefly.
    await driver.executeScript(
      `const selector = arguments[0];
       window.__bannerTexts = [];
       let last = null;
       const note = () => {
         const banner = document.querySelector(selector);
         const text = banner ? banner.innerText.replace(/\\s+/g, ' ').trim() : null;
         if (text !== last) window.__bannerTexts.push(text);
         last = text;
       };
       new MutationObserver(note).observe(document.body, { subtree: true, childList: true, characterData: true });`,
      bannerSelector,
    );
  }

  const bannerTexts = () => driver.executeScript('return window.__bannerTexts.slice();');
  const bannerText = () =>
    driver.executeScript(
      'const b = document.querySelector(arguments[0]); return b ? b.innerText.replace(/\\s+/g, " ").trim() : null;',
      bannerSelector,
    );

  /** Clicks the element as the user would, after bringing it into view. */
  async function press(element) {
    await driver.executeScript('arguments[0].scrollIntoView({ block: "center" });', element);
    await clickOn(driver, element);
  }

  async function issue(order) {
    const issued = await system.cloud('POST', '/local-actions', order);
    assert.ok(issued.delivered >= 1, `the announcement reached the page (${JSON.stringify(issued)})`);
    return issued;
  }

  function answered(issued) {
    return until(
      `the answer to ${issued.request_id}`,
      async () => {
        const { actions } = await system.cloud('GET', '/local-actions');
        const action = actions.find((a) => a.request_id === issued.request_id);
        return action?.status === 'done' ? action : null;
      },
      30_000,
    );
  }

  it('asks on a card, and once allowed drives the app with the banner up until a moment after', async () => {
    const issued = await issue(clickSketchbook);
    const card = await until(
      'the consent card',
      async () => (await driver.findElements(By.css(consentCard)))[0],
      20_000,
    );
    assert.match(await card.getText(), /Pax wants to control Sketchbook — to click in Sketchbook\./);
    await press(await card.findElement(By.css('button[aria-label="Allow Pax to use Sketchbook"]')));
    const action = await answered(issued);
    assert.equal(action.error, null);
    assert.equal(action.result, clicked);
    await until('the banner to hide', async () => (await bannerText()) === null, 10_000);
    const shown = (await bannerTexts()).filter((text) => text !== null);
    assert.ok(
      shown.some((text) => text.startsWith('Pax is driving Clicking in Sketchbook')),
      `the banner showed the driving companion and its action (${JSON.stringify(shown)})`,
    );
  });

  it('refuses the next action after "Stop" on the banner, and lets one through after "Resume"', async () => {
    const first = await issue(clickSketchbook);
    const stop = await until(
      'the banner\'s "Stop"',
      async () => {
        const buttons = await driver.findElements(
          By.xpath(`//*[@aria-label="Driving indicator"]//button[normalize-space()="Stop"]`),
        );
        return buttons[0];
      },
      10_000,
    );
    await press(stop);
    assert.equal((await answered(first)).result, clicked);
    await until(
      'the stopped banner',
      async () => (await bannerText())?.startsWith("Stopped — Pax's hands are off"),
      5_000,
    );

    const refused = await answered(await issue(clickSketchbook));
    assert.deepEqual({ result: refused.result, error: refused.error }, { result: null, error: stopped });
    assert.ok((await bannerText())?.startsWith("Stopped — Pax's hands are off"), 'the banner stays while stopped');

    await press(
      await driver.findElement(By.xpath(`//*[@aria-label="Driving indicator"]//button[normalize-space()="Resume"]`)),
    );
    await until('the banner to go', async () => (await bannerText()) === null, 5_000);
    const resumed = await answered(await issue(clickSketchbook));
    assert.deepEqual({ result: resumed.result, error: resumed.error }, { result: clicked, error: null });
  });

  it('lists the allowed app in the pane and revokes it there', async () => {
    await openSettings(system, driver, 'Machine access');
    // The section's frame comes first; the pane itself loads into it.
    const section = await until(
      'the machine pane',
      async () => {
        const [pane] = await driver.findElements(paneSelector);
        return pane && (await pane.findElements(By.css('h3'))).length > 0 ? pane : null;
      },
      20_000,
    );
    // As written: the pane may still be fading in, and the driver reads no text from a transparent element.
    assert.match(await section.findElement(By.css('h3')).getAttribute('textContent'), /^This Mac$/i);
    const revoke = await until(
      'Sketchbook in the pane',
      async () => (await section.findElements(By.css('button[aria-label="Revoke Sketchbook"]')))[0],
      10_000,
    );
    await press(revoke);
    await until(
      'Sketchbook to leave the pane',
      async () => (await section.findElements(By.css('button[aria-label="Revoke Sketchbook"]'))).length === 0,
      10_000,
    );
    const grants = await invoke(driver, 'local_list_app_grants');
    assert.equal(grants.ok, true, grants.error);
    assert.deepEqual(
      grants.value.map((grant) => grant.bundle_id),
      [],
    );
  });

  it("turns machine access back on from a companion's request", async () => {
    const section = await driver.findElement(paneSelector);
    const accessSwitch = await section.findElement(By.css('button[role="switch"][aria-label="Machine access"]'));
    const checked = () => accessSwitch.getAttribute('aria-checked');
    await until(
      'the switch to load',
      async () => (await checked()) === 'true' && (await accessSwitch.isEnabled()),
      10_000,
    );
    await press(accessSwitch);
    await until('the switch to turn off', async () => (await checked()) === 'false', 10_000);
    const entries = await journalOf(system).entries('localMachine.setAccess');
    assert.deepEqual(
      entries.map((entry) => [entry.body, entry.status]),
      [[{ enabled: false }, 200]],
    );

    const pushed = await system.cloud('POST', '/streams/push', {
      event: 'machine_access_request',
      data: {
        request_id: 'r-1',
        helper_id: 'h-juno',
        helper_name: 'Juno',
        needs: ['switch'],
        reason: 'check the build',
      },
    });
    assert.ok(pushed.delivered >= 1);
    const card = await until(
      'the machine-access card',
      async () => (await driver.findElements(By.css(consentCard)))[0],
      20_000,
    );
    assert.match(
      await card.getText(),
      /Juno wants to see and act on this Mac — to check the build\. Machine access is off for this workspace\./,
    );
    await press(await card.findElement(By.css('button[aria-label="Allow Juno to use this Mac"]')));
    // Bringing Juno forward may close the settings; the cloud tells whether access came back on.
    await until(
      'machine access back on',
      async () => {
        const now = await journalOf(system).entries('localMachine.setAccess');
        return now.some((entry) => entry.body?.enabled === true && entry.status === 200) ? true : null;
      },
      10_000,
    );
  });
});
