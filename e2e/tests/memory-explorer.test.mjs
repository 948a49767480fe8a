// The memory's files in the brain HUD against the cloud stand-in: the seeded
// folder shown, and a note renamed in place with one change. Runs without the
// 3D world.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { By, Key } from 'selenium-webdriver';
import { appOrigin, clickOn, clickUntil, signInThroughPage } from '../lib/page.mjs';
import { systemForSuite } from '../lib/suite.mjs';
import { until } from '../lib/system.mjs';

// The stand-in's seeded user, her folder and her note (cloud-standin/README.md, data/seed.json).
const ada = { email: 'ada@harbour.test', password: 'standin-ada-2030' };
const HOME = 'd0e1f2a3-b4c5-4d6e-8f7a-9b0c1d2e3f01';
const COFFEE = 'e1f2a3b4-c5d6-4e7f-8a9b-0c1d2e3f4a01';

describe('the memory file explorer', { timeout: 300_000 }, () => {
  let driver;
  const system = systemForSuite({ cloud: true, keyring: true }, { ready: (started) => void (driver = started.driver) });
  const journal = async (operation) => (await system.cloud('GET', `/journal?operation=${operation}`)).entries;
  const journalled = (operation, count) =>
    until(
      `${count} × ${operation}`,
      async () => {
        const entries = await journal(operation);
        return entries.length >= count ? entries : null;
      },
      20_000,
    );
  const row = (name) => By.xpath(`//*[@role='listitem'][.//span[normalize-space()=${JSON.stringify(name)}]]`);
  const shown = (locator) => async () => ((await driver.findElements(locator)).length > 0 ? true : null);
  const menuItem = (name) => By.xpath(`//*[@role='menuitem'][normalize-space()=${JSON.stringify(name)}]`);
  // The HUD slides in when the brain comes forward; a point taken while it moves misses.
  const hudSettled = () =>
    until(
      'the HUD at rest',
      async () =>
        (await driver.executeScript(
          `const hud = document.querySelector('aside[aria-label^="Her memory"]');
           return hud !== null && getComputedStyle(hud).opacity === '1' && hud.getAnimations().length === 0
             && new DOMMatrix(getComputedStyle(hud).transform).m41 === 0;`,
        )) || null,
      10_000,
    );
  const press = async (locator) => {
    await hudSettled();
    await clickOn(driver, await driver.findElement(locator));
  };
  const openMenu = async (name) => {
    await hudSettled();
    const more = await driver.findElement(row(name)).findElement(By.css('button[aria-label="More"]'));
    await clickOn(driver, more);
    await until('the item menu', shown(By.css('[data-explorer-menu]')), 5_000);
  };

  it('shows the files of the brain', async () => {
    await signInThroughPage(driver, ada);
    await driver.get(`${appOrigin}/?webgl=off`);
    const brainShown = async () => ((await driver.findElements(By.css('[data-brain-layer]'))).length > 0 ? true : null);
    const dot = By.css('[data-world-switcher] [role="tab"][aria-label="Bring Brain forward"]');
    await clickUntil(driver, dot, 'the brain in focus', brainShown);
    await until('the Home folder row', shown(row('Home')), 20_000);
  });

  it('renames a note with one change', async () => {
    await press(row('Home'));
    await until('the note inside Home', shown(row('Coffee order')), 10_000);
    await openMenu('Coffee order');
    await press(menuItem('Rename'));
    const field = await driver.findElement(By.css('input[aria-label="Rename Coffee order"]'));
    // The name comes selected, so typing replaces it. (A Ctrl+A chord would leave Ctrl held in this driver.)
    await field.sendKeys('Coffee notes', Key.ENTER);
    await until('the renamed row', shown(row('Coffee notes')), 10_000);
    const updates = await journalled('knowledge.update', 1);
    assert.deepEqual(
      updates.map((entry) => [entry.path, entry.body]),
      [[`/knowledge/${COFFEE}`, { title: 'Coffee notes' }]],
    );
  });
});
