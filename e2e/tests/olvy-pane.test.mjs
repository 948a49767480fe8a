// Olvy's settings pane and a user-made companion's Rules tab in the real
// window against the cloud stand-in: her colour dragged for a second saves
// once, and Pax's rules reach their limit of twenty.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { By, Key, Origin } from 'selenium-webdriver';
import { journalOf } from '../lib/cloud.mjs';
import { clickOn, navigateTo, openSettings, saveScreenshotAfterPaint, signInThroughPage } from '../lib/page.mjs';
import { systemForSuite } from '../lib/suite.mjs';
import { cloudOrigin, until } from '../lib/system.mjs';

const ada = { email: 'ada@harbour.test', password: 'standin-ada-2030' };
const pax = '9b2e7d14-6a3f-4e88-b5c2-1d9f0e3a7c02';
const settings = By.css('[data-settings-window]');
const paxDialog = By.css(`[data-config-dialog="${pax}"]`);

describe("Olvy's pane and a companion's own settings", { timeout: 300_000 }, () => {
  let driver;
  const system = systemForSuite({ cloud: true, keyring: true }, { ready: (started) => void (driver = started.driver) });
  const journal = journalOf(system);
  const inside = async (container, locator) => (await driver.findElement(container)).findElement(locator);
  const colourSaves = async () =>
    (await journal.entries('helpers.update')).filter((entry) => entry.path.endsWith('/helpers/olvy') && 'color' in (entry.body ?? {}));

  it("saves Olvy's colour once after a one-second drag", async () => {
    await signInThroughPage(driver, ada);
    // Pax starts with nineteen rules, read when his dialog first opens.
    const token = await until('the session', () => driver.executeScript('return localStorage.getItem("olvy_jwt")'), 10_000);
    const answer = await fetch(`${cloudOrigin}/api/helpers/${pax}/custom-config`, {
      method: 'PATCH',
      headers: { Authorization: `Bearer ${token}`, 'Content-Type': 'application/json' },
      body: JSON.stringify({ rules: Array.from({ length: 19 }, (_, i) => `Rule number ${i + 1}.`) }),
    });
    assert.equal(answer.status, 200);
    await openSettings(system, driver, 'Olvy');
    const slider = await until(
      "Olvy's colour",
      async () => (await driver.findElements(By.css(`[data-settings-window] input[aria-label="Olvy's colour"]`)))[0] ?? null,
      20_000,
    );
    await saveScreenshotAfterPaint(driver, 'olvy-pane');
    const box = await driver.executeScript(
      'const b = arguments[0].getBoundingClientRect(); return { left: b.left, right: b.right, y: b.top + b.height / 2 }',
      slider,
    );
    const zoom = await driver.executeScript('return window.outerWidth / window.innerWidth');
    const at = (x) => ({ origin: Origin.VIEWPORT, x: Math.round(x * zoom), y: Math.round(box.y * zoom) });
    let drag = driver.actions().move(at(box.left + 10)).press();
    // Ten moves of 100 ms each: every pause is shorter than the save delay.
    for (let step = 1; step <= 10; step += 1) {
      drag = drag.move({ ...at(box.left + 10 + ((box.right - box.left - 30) * step) / 10), duration: 100 });
    }
    await drag.release().perform();
    const saved = await until('the colour saved', async () => ((await colourSaves()).length > 0 ? colourSaves() : null), 10_000);
    // A later save through another path lands after any second colour save would have.
    await clickOn(driver, await inside(settings, By.xpath(`.//button[@role="radio"][normalize-space()="Workers"]`)));
    await clickOn(driver, await inside(settings, By.css('button[aria-label^="Workers: match Olvy"]')));
    await until('the workers saved', async () => ((await journal.entries('user.updatePreferences')).length > 0 ? true : null), 10_000);
    assert.equal((await colourSaves()).length, 1, JSON.stringify(saved));
    assert.match(saved[0].body.color, /^#[0-9a-fA-F]{6}$/);
  });

  it("fills Pax's rules to twenty with one of 280 characters, then holds the input", async () => {
    // Closed as a user does: the focus out of any field, then Escape.
    await clickOn(driver, await driver.findElement(By.css('[data-settings-window] [data-section] header h2')));
    await driver.actions().sendKeys(Key.ESCAPE).perform();
    await until('the settings closed', async () => ((await driver.findElements(settings)).length === 0 ? true : null), 10_000);
    const card = await navigateTo(driver, 'dashboard', By.css('[data-card][aria-label="Pax"]'));
    await clickOn(driver, card);
    await until('the dialog', async () => ((await driver.findElements(paxDialog)).length > 0 ? true : null), 20_000);
    await clickOn(driver, await inside(paxDialog, By.xpath(`.//button[@role="tab"][normalize-space()="Rules"]`)));
    const field = await until(
      'the rule field',
      async () => (await driver.findElements(By.css(`[data-config-dialog="${pax}"] input[aria-label="New rule"]`)))[0] ?? null,
      20_000,
    );
    await field.sendKeys('r'.repeat(281));
    assert.equal((await field.getAttribute('value')).length, 280);
    await clickOn(driver, await inside(paxDialog, By.xpath(`.//button[normalize-space()="Add"]`)));
    await until(
      'the footer at twenty',
      async () =>
        (await driver.findElements(By.xpath(`//*[@data-config-dialog]//p[normalize-space()="20/20 · 280 characters each"]`)))
          .length > 0
          ? true
          : null,
      10_000,
    );
    const changes = await journal.entries('helpers.updateCustomConfig');
    const fromPage = changes.filter((entry) => entry.body?.rules?.length === 20);
    assert.equal(fromPage.length, 1);
    assert.equal(fromPage[0].body.rules.at(-1), 'r'.repeat(280));
    assert.equal(await field.isEnabled(), false);
    assert.equal(await field.getAttribute('placeholder'), 'Limit of 20 rules reached');
    await saveScreenshotAfterPaint(driver, 'companion-rules');
  });
});
