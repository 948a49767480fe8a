// A new release offered at launch, as a new user meets it: the host's updater
// asks the cloud stand-in, the page shows the dialog, "Later" leaves the pill.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { By } from 'selenium-webdriver';
import { clickButton, clickOn } from '../lib/page.mjs';
import { systemForSuite } from '../lib/suite.mjs';
import { until } from '../lib/system.mjs';

const release = {
  version: '2.0.13',
  notes: '## Fixes\n- Faster start-up on large workspaces',
  pub_date: '2026-12-01T10:00:00Z',
};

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

  it('asked the cloud with the launch check headers', async () => {
    const { entries } = await system.cloud('GET', '/journal?operation=updates.latestManifest');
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
});
