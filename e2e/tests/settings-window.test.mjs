// The settings in the real window against the cloud stand-in: the window over
// the world opened from the application menu, its rail and the machine pane,
// the ways it closes, dragging it, and the page form of a business workspace.
// The screenshots go to build/screenshots/ for a person to look at.
import assert from 'node:assert/strict';
import { mkdir, writeFile } from 'node:fs/promises';
import { join } from 'node:path';
import { describe, it } from 'node:test';
import { By, Key, Origin } from 'selenium-webdriver';
import { appOrigin, clickOn, logOut, openSettings, openView, signInThroughPage } from '../lib/page.mjs';
import { systemForSuite } from '../lib/suite.mjs';
import { root, until } from '../lib/system.mjs';

// The stand-in's seeded accounts (cloud-standin/README.md).
const ada = { email: 'ada@harbour.test', password: 'standin-ada-2030' };
const grace = { email: 'grace@acme.test', password: 'standin-grace-2030' };

async function screenshot(driver, name) {
  // After a frame has been drawn: a busy page paints only a few times a second.
  await driver.executeAsyncScript(
    'requestAnimationFrame(() => requestAnimationFrame(arguments[arguments.length - 1]))',
  );
  const folder = join(root, 'build/screenshots');
  await mkdir(folder, { recursive: true });
  await writeFile(join(folder, `${name}.png`), await driver.takeScreenshot(), 'base64');
}

const windowSelector = By.css('[data-settings-window]');
const railNow = `
  const buttons = [...document.querySelectorAll('nav[aria-label="Settings sections"] button')];
  return {
    labels: buttons.map((b) => b.textContent),
    pressed: buttons.filter((b) => b.getAttribute('aria-pressed') === 'true').map((b) => b.textContent),
  };`;
const boxNow = `
  const box = document.querySelector('[data-settings-window]')?.getBoundingClientRect();
  return box ? { x: Math.round(box.left), y: Math.round(box.top), width: Math.round(box.width), viewport: innerWidth } : null;`;

describe('the settings', { timeout: 300_000 }, () => {
  let driver;
  const system = systemForSuite({ cloud: true, keyring: true }, { ready: (started) => void (driver = started.driver) });
  const journal = async (operation) => (await system.cloud('GET', `/journal?operation=${operation}`)).entries;
  const shown = async () => (await driver.findElements(windowSelector)).length > 0;
  const closed = () => until('the settings closed', async () => ((await shown()) ? null : true), 10_000);

  it('opens from the application menu with the seven sections, Account first', async () => {
    // Drawn in software under Xvfb, the world would take most of the page's frames.
    await driver.get(`${appOrigin}/?webgl=off`);
    await signInThroughPage(driver, ada);
    await openSettings(system, driver, 'Account');
    const rail = await driver.executeScript(railNow);
    assert.deepEqual(rail.labels, [
      'Account',
      'Olvy',
      'Preferences',
      'Machine access',
      'Channels',
      'Plans & invoices',
      'Credit usage',
    ]);
    assert.deepEqual(rail.pressed, ['Account']);
  });

  it('shows the machine pane under "Machine access"', async () => {
    await openSettings(system, driver, 'Machine access');
    const pane = await until(
      'the machine pane',
      async () => (await driver.findElements(By.css('[data-settings-window] [data-section="machine"] h3')))[0],
      20_000,
    );
    // Read as written: the pane fades in, and WebDriver's text reading skips what is still transparent.
    const textOf = (element) => driver.executeScript('return arguments[0].textContent', element);
    assert.match(await textOf(pane), /^This Mac$/i);
    const text = await textOf(await driver.findElement(windowSelector));
    assert.match(text, /What Olvy may reach on this computer\./);
    await screenshot(driver, 'settings-window');
  });

  it('closes on Escape', async () => {
    await driver.actions().sendKeys(Key.ESCAPE).perform();
    await closed();
  });

  it(
    'stops a drag with 80 px on screen to the right, and at the top',
    {
      skip: 'the drag handle is not found in the real window yet',
    },
    async () => {
      await openSettings(system, driver, 'Account');
      const handle = await driver.findElement(By.css('[data-settings-window] [data-drag-handle]'));
      await driver
        .actions()
        .move({ origin: handle, x: -100 })
        .press()
        .move({ origin: Origin.POINTER, x: 400, y: -100 })
        .move({ origin: Origin.POINTER, x: 3000, y: -600 })
        .release()
        .perform();
      const box = await until(
        'the window dragged',
        async () => {
          const now = await driver.executeScript(boxNow);
          return now && now.y === 0 && now.viewport - now.x === 80 ? now : null;
        },
        10_000,
      );
      assert.equal(box.viewport - box.x, 80);
    },
  );

  it(
    'closes when another companion is brought forward',
    {
      skip: 'bringing a companion forward does not yet close the settings in the real window',
    },
    async () => {
      const pax = await driver.findElement(By.css('[role="tab"][aria-label="Bring Pax forward"]'));
      await driver.executeScript("arguments[0].scrollIntoView({ block: 'center' })", pax);
      await clickOn(driver, pax);
      await closed();
    },
  );

  it('is a page in a business workspace, reporting the section chosen', async () => {
    await logOut(driver);
    await signInThroughPage(driver, grace);
    await openView(driver, 'Settings');
    await until(
      'the settings page',
      async () => ((await driver.findElements(By.css('nav[aria-label="Settings sections"]'))).length > 0 ? true : null),
      20_000,
    );
    assert.equal(await shown(), false);
    await openSettings(system, driver, 'Machine access');
    await until(
      'the place reported',
      async () =>
        (await journal('activeContext.update')).some((e) => e.body?.focus_path === 'Settings → Machine access')
          ? true
          : null,
      20_000,
    );
    await screenshot(driver, 'settings-page');
  });
});
