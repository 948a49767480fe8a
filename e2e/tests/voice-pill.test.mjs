// The voice pill as a new user meets it in the real window against the cloud
// stand-in: at rest at the top of the signed-in page, then connecting after a
// click, with what a screen reader hears. The screenshots go to
// build/screenshots/ for a person to look at.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { By } from 'selenium-webdriver';
import { clickOn, saveScreenshot, signInThroughPage } from '../lib/page.mjs';
import { systemForSuite } from '../lib/suite.mjs';
import { until } from '../lib/system.mjs';

// The stand-in's seeded user (cloud-standin/README.md).
const user = { email: 'ada@harbour.test', password: 'standin-ada-2030' };

// The pill's box once its width has settled, and the announcer's words.
const pillNow = `
  const pill = document.querySelector('[data-walkthrough="voice-pill"]');
  if (!pill) return null;
  const box = pill.getBoundingClientRect();
  const holder = pill.parentElement.getBoundingClientRect();
  return {
    text: pill.textContent.trim(),
    name: pill.getAttribute('aria-label'),
    width: Math.round(box.width),
    top: Math.round(holder.top),
    centre: Math.round(box.left + box.width / 2),
    windowCentre: Math.round(window.innerWidth / 2),
    announced: document.querySelector('[role="status"][aria-live="assertive"]')?.textContent ?? null,
  };`;

async function settledPill(driver, width) {
  return until(
    `the pill ${width} px wide`,
    async () => {
      const pill = await driver.executeScript(pillNow);
      return pill && pill.width === width ? pill : null;
    },
    10_000,
  );
}

describe('the voice pill', { timeout: 240_000 }, () => {
  let driver;
  systemForSuite({ cloud: true, keyring: true }, { ready: (started) => void (driver = started.driver) });

  it('rests at the top of the signed-in page with nothing announced', async () => {
    await signInThroughPage(driver, user);
    const pill = await settledPill(driver, 172);
    assert.equal(pill.text, 'Spacebar for voice');
    assert.equal(pill.name, 'Start voice — or press the space bar');
    assert.equal(pill.top, 70);
    assert.ok(Math.abs(pill.centre - pill.windowCentre) <= 1, `centred: ${pill.centre} against ${pill.windowCentre}`);
    assert.equal(pill.announced, '');
    await saveScreenshot(driver, 'voice-pill-asleep');
  });

  it('connects on a click, and says so', async () => {
    await clickOn(driver, await driver.findElement(By.css('[data-walkthrough="voice-pill"]')));
    const pill = await settledPill(driver, 228);
    assert.equal(pill.text, 'Connecting');
    assert.equal(pill.name, 'Click to end voice');
    assert.equal(pill.announced, 'Connecting.');
    await saveScreenshot(driver, 'voice-pill-connecting');
  });
});
