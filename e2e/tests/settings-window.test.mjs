// The settings in the real window against the cloud stand-in: the window over
// the world opened from the application menu, its rail and the machine pane,
// the ways it closes, dragging it, and the page form of a business workspace.
// The screenshots go to build/screenshots/ for a person to look at.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { By, Key } from 'selenium-webdriver';
import { journalOf } from '../lib/cloud.mjs';
import { clickOn, dragAcross, logOut, openSettings, openView, saveScreenshotAfterPaint, signInThroughPage } from '../lib/page.mjs';
import { systemForSuite } from '../lib/suite.mjs';
import { until } from '../lib/system.mjs';

// The stand-in's seeded accounts (cloud-standin/README.md).
const ada = { email: 'ada@harbour.test', password: 'standin-ada-2030' };
const grace = { email: 'grace@acme.test', password: 'standin-grace-2030' };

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
  const journal = journalOf(system);
  const shown = async () => (await driver.findElements(windowSelector)).length > 0;
  const closed = () => until('the settings closed', async () => ((await shown()) ? null : true), 10_000);

  it('opens from the application menu with the seven sections, Account first', async () => {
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
    await saveScreenshotAfterPaint(driver, 'settings-window');
  });

  it('stays open on Escape typed in a field of the pane, and closes on Escape elsewhere', async () => {
    const field = await driver.findElement(By.css('[data-settings-window] input[placeholder="App name, e.g. Pages"]'));
    await driver.executeScript("arguments[0].scrollIntoView({ block: 'center' })", field);
    await clickOn(driver, field);
    await until(
      'the field focused',
      () => driver.executeScript('return document.activeElement === arguments[0] || null', field),
      5_000,
    );
    await driver.actions().sendKeys(Key.ESCAPE).perform();
    // The key has been handled once the page answers again.
    assert.equal(await driver.executeScript('return document.activeElement === arguments[0]', field), true);
    assert.equal(await shown(), true);
    // A click on the pane's title takes the focus out of the field.
    await clickOn(driver, await driver.findElement(By.css('[data-settings-window] [data-section] header h2')));
    await driver.actions().sendKeys(Key.ESCAPE).perform();
    await closed();
  });

  it('stops a drag with 80 px on screen to the right, and at the top', async () => {
    await openSettings(system, driver, 'Account');
    // Pressed near the header's left end and let go at the viewport's top right corner: far enough
    // past both limits, while the pointer stays inside the window as a real one does.
    const { handle, viewport } = await driver.executeScript(`
      const box = document.querySelector('[data-settings-window] [data-drag-handle]').getBoundingClientRect();
      return { handle: { x: box.left + 10, y: box.top + box.height / 2 }, viewport: innerWidth };`);
    await dragAcross(driver, handle, { x: viewport - 2, y: 0 });
    const box = await until(
      'the window dragged',
      async () => {
        const now = await driver.executeScript(boxNow);
        return now && now.y === 0 && now.viewport - now.x === 80 ? now : null;
      },
      10_000,
    );
    assert.equal(box.viewport - box.x, 80);
  });

  it('closes when another companion is brought forward in the switcher', async () => {
    const pax = await driver.findElement(By.css('[role="tab"][aria-label="Bring Pax forward"]'));
    // Scrolled to where the window does not cover it, as a user would before clicking it.
    await driver.executeScript("arguments[0].scrollIntoView({ block: 'end' })", pax);
    const reachable = await driver.executeScript(
      `const box = arguments[0].getBoundingClientRect();
       return document.elementFromPoint(box.left + box.width / 2, box.top + box.height / 2) === arguments[0];`,
      pax,
    );
    assert.equal(reachable, true, 'the switcher is under the settings window');
    await clickOn(driver, pax);
    await closed();
  });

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
        (await journal.entries('activeContext.update')).some((e) => e.body?.focus_path === 'Settings → Machine access')
          ? true
          : null,
      20_000,
    );
    await saveScreenshotAfterPaint(driver, 'settings-page');
  });
});
