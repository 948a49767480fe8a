// A new release offered at launch, as a new user meets it: the host's updater
// asks the cloud stand-in, the page shows the dialog on a surface of its own
// with the focus in it, "Later" or Escape leaves the pill, and a reload does
// not offer the same release again. A screenshot of the dialog goes to
// build/screenshots/ for a person to look at.
import assert from 'node:assert/strict';
import { readFile } from 'node:fs/promises';
import { join } from 'node:path';
import { describe, it } from 'node:test';
import { By, Key } from 'selenium-webdriver';
import { journalOf } from '../lib/cloud.mjs';
import { clickButton, clickOn, saveScreenshot } from '../lib/page.mjs';
import { systemForSuite } from '../lib/suite.mjs';
import { until } from '../lib/system.mjs';

const program = '#!/bin/sh\necho "the new version"\n';
const release = {
  version: '2.0.13',
  notes: '## Fixes\n- Faster start-up on large workspaces',
  pub_date: '2026-12-01T10:00:00Z',
  payload: Buffer.from(program).toString('base64'),
};

const hostLog = (system) => readFile(join(system.home, '..', 'data', 'com.vezira.app', 'olvy-os.log'), 'utf8');
const installButton = "//button[normalize-space()='Update & Restart']";

describe('the update offered at launch', { timeout: 240_000 }, () => {
  let driver;
  const system = systemForSuite(
    { updates: release },
    {
      ready: (started) => {
        driver = started.driver;
      },
    },
  );

  const dialogText = () => driver.executeScript("return document.querySelector('[role=dialog]')?.textContent ?? null");

  it('opens "Update ready" for v2.0.13 with its notes', async () => {
    const text = await until('the update dialog', dialogText, 60_000);
    assert.match(text, /Update ready/);
    assert.match(text, /Olvy OS v2\.0\.13/);
    assert.match(text, /Faster start-up on large workspaces/);
    assert.match(text, /December 1, 2026/);
  });

  it('draws the dialog on a surface of its own and puts the focus on "Update & Restart"', async () => {
    const look = await driver.executeScript(`
      const dialog = document.querySelector('[role=dialog]');
      const label = dialog.querySelector('.update-label');
      return { background: getComputedStyle(dialog).backgroundColor, label: getComputedStyle(label).color,
               focused: document.activeElement?.textContent?.trim() ?? null };`);
    const alpha = (colour) => {
      const parts = colour.match(/[\d.]+/g)?.map(Number) ?? [];
      return parts.length === 4 ? parts[3] : parts.length === 3 ? 1 : 0;
    };
    assert.ok(alpha(look.background) > 0.8, `the panel's background is ${look.background}`);
    // The accent orange, not the inherited grey of a colour the browser dropped.
    const [red, green, blue] = look.label.match(/[\d.]+/g).map(Number);
    assert.ok(red > 240 && green > 90 && green < 130 && blue < 20, `the label is ${look.label}`);
    assert.equal(look.focused, 'Update & Restart');
    await saveScreenshot(driver, 'update-dialog');
  });

  it('asked the cloud with the launch check headers', async () => {
    const entries = await journalOf(system).entries('updates.latestManifest');
    const launch = entries.find((entry) => entry.headers?.['X-Olvy-Update-Check'] === 'launch');
    assert.ok(launch, 'a launch check reached the cloud');
    assert.equal(launch.headers['X-Olvy-App-Version'], '2.0.12');
    // The host's own OS word, which the simulated Mac gives.
    assert.equal(launch.headers['X-Olvy-App-Platform'], 'macos');
  });

  it('closes with "Later" to the pill, which opens the dialog again', async () => {
    await clickButton(driver, 'Later');
    await until('the dialog to close', async () => (await dialogText()) === null, 10_000);
    const pill = await until(
      'the update pill',
      async () => (await driver.findElements(By.xpath("//button[normalize-space()='Update']")))[0],
      10_000,
    );
    assert.equal(await pill.getAttribute('title'), 'Olvy OS v2.0.13 available — click to update');
    await clickOn(driver, pill);
    const text = await until('the dialog again', dialogText, 10_000);
    assert.match(text, /Olvy OS v2\.0\.13/);
  });

  it('closes on Escape, and a reload offers the release by its pill only', async () => {
    await driver.switchTo().activeElement().sendKeys(Key.ESCAPE);
    await until('the dialog to close', async () => (await dialogText()) === null, 10_000);
    await driver.navigate().refresh();
    const pill = await until(
      'the update pill after the reload',
      async () => (await driver.findElements(By.xpath("//button[normalize-space()='Update']")))[0],
      60_000,
    );
    // The launch check of the reloaded page has found the release: it is the pill's.
    assert.equal(await dialogText(), null);
    await clickOn(driver, pill);
    assert.match(await until('the dialog from the pill', dialogText, 10_000), /Olvy OS v2\.0\.13/);
  });

  // Last: the host restarts, which ends the WebDriver session.
  it('installs the verified program over the file it replaces and restarts', async () => {
    await clickButton(driver, 'Update & Restart');
    await until('the program in place', async () => (await readFile(system.updateTarget, 'utf8')) === program, 30_000);
    assert.match(await hostLog(system), /update 2\.0\.13 installed/);
  });
});

describe('an update whose signature does not verify', { timeout: 240_000 }, () => {
  let driver;
  const system = systemForSuite(
    { updates: { ...release, signature: 'invalid' } },
    {
      ready: (started) => {
        driver = started.driver;
      },
    },
  );

  it('installs nothing, keeps the host running and lets the user try again', async () => {
    await until(
      'the update dialog',
      () => driver.findElements(By.xpath(installButton)).then((found) => found[0]),
      60_000,
    );
    await clickButton(driver, 'Update & Restart');
    await until(
      'the refusal in the host log',
      async () => /update 2\.0\.13 refused/.test(await hostLog(system).catch(() => '')),
      30_000,
    );
    const button = await until(
      'the button usable again',
      async () => {
        const [found] = await driver.findElements(By.xpath(installButton));
        return found && (await found.isEnabled()) ? found : null;
      },
      10_000,
    );
    assert.ok(button);
    assert.equal(await readFile(system.updateTarget, 'utf8'), 'the running version\n');
    assert.equal(system.hostEnded(), null);
  });
});
