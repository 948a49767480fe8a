// The main assistant's work stage in the real window against the cloud
// stand-in: the stage shown while a reply is pending and once it streams, its
// glyph drawn and moving, still under reduced motion, and gone a while after
// the reply.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { By } from 'selenium-webdriver';
import { saveScreenshot, sendChatMessage, signInThroughPage, untilChatShown } from '../lib/page.mjs';
import { systemForSuite } from '../lib/suite.mjs';
import { untilChatStreamOpen } from '../lib/cloud.mjs';
import { sleep, until } from '../lib/system.mjs';

// The stand-in's seeded user (cloud-standin/README.md).
const user = { email: 'ada@harbour.test', password: 'standin-ada-2030' };

const stageText = 'return document.querySelector(\'[aria-label="Work stage"]\')?.textContent ?? null';
// The glyph's picture: its data address, whether that is a blank canvas's, and how many opacities its pixels have.
const readGlyph = `
  const canvas = document.querySelector('[aria-label="Work stage"] canvas');
  if (!canvas) return null;
  const url = canvas.toDataURL();
  const blank = document.createElement('canvas');
  blank.width = canvas.width;
  blank.height = canvas.height;
  const pixels = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
  const alphas = new Set();
  for (let i = 3; i < pixels.length; i += 4) alphas.add(pixels[i]);
  return { url, blank: url === blank.toDataURL(), alphas: alphas.size, width: canvas.width, label: canvas.getAttribute('aria-label') };`;

// The stage's timing is what is checked here; the 3D world, drawn by software
// WebGL under Xvfb, would take most of the page's frames and delay its timers.
async function signInToChat(system, driver) {
  await signInThroughPage(driver, user);
  await untilChatShown(driver);
  await untilChatStreamOpen(system);
}

async function sendToOlvy(system, driver, text) {
  // The reply's first words come 5 s after it starts.
  await system.cloud('POST', '/replies/next', {
    text: 'Here you go.',
    chunk_size: 4,
    pause_ms: 30,
    first_pause_ms: 5_000,
  });
  await sendChatMessage(driver, text);
  await until(
    'the message sent',
    async () =>
      await driver.executeScript(
        'return [...document.querySelectorAll(\'[aria-label="Messages"] li[data-role="user"] .chat-content\')].some((e) => e.textContent === arguments[0]) || null',
        text,
      ),
    5_000,
  );
}

const showing = (driver, name) => async () => ((await driver.executeScript(stageText)) === name ? true : null);

describe('the work stage', { timeout: 240_000 }, () => {
  let driver;
  const system = systemForSuite(
    { cloud: true, keyring: true },
    { ready: (started) => void (driver = started.driver) },
  );

  it('shows Define while the reply is pending, Decide once it streams, and neither a while later', async () => {
    await signInToChat(system, driver);
    assert.equal(await driver.executeScript(stageText), '', 'no stage before any work');
    await sendToOlvy(system, driver, 'What is on today?');
    await until('Define', showing(driver, 'Define'), 4_000);

    const first = await until(
      'the glyph drawn',
      async () => {
        const glyph = await driver.executeScript(readGlyph);
        return glyph && !glyph.blank ? glyph : null;
      },
      3_000,
    );
    assert.equal(first.label, 'Shaping…');
    assert.ok(first.alphas > 1, 'the glyph is not one flat colour');
    // Frames come as often as the page can draw them; under software WebGL the
    // world's sea and orb share them, so the next one may take a while.
    const later = await until(
      'the glyph moving',
      async () => {
        const glyph = await driver.executeScript(readGlyph);
        return glyph && glyph.url !== first.url ? glyph : null;
      },
      4_000,
    );
    assert.notEqual(later.url, first.url, 'the glyph moves');

    const row = await driver.findElement(By.css('[aria-label="Work stage"]'));
    await driver.executeScript("arguments[0].scrollIntoView({ block: 'center' })", row);
    await saveScreenshot(driver, 'work-stage-define');
    assert.equal(await driver.executeScript(stageText), 'Define', 'still Define while the reply is held back');

    await until('Decide', showing(driver, 'Decide'), 10_000);
    const decided = Date.now();
    await saveScreenshot(driver, 'work-stage-decide');
    await sleep(Math.max(0, decided + 4_000 - Date.now()));
    while (Date.now() < decided + 10_000) {
      assert.equal(await driver.executeScript(stageText), '', 'no stage 4 to 10 s after Decide');
      await sleep(250);
    }
  });
});

describe('the work stage under reduced motion', { timeout: 240_000 }, () => {
  let driver;
  const system = systemForSuite(
    { cloud: true, keyring: true, reducedMotion: true },
    { ready: (started) => void (driver = started.driver) },
  );

  it('draws the glyph once and holds it still', async () => {
    assert.equal(await driver.executeScript("return matchMedia('(prefers-reduced-motion: reduce)').matches"), true);
    await signInToChat(system, driver);
    await sendToOlvy(system, driver, 'And tomorrow?');
    await until('Define', showing(driver, 'Define'), 4_000);
    const first = await until(
      'the glyph drawn',
      async () => {
        const glyph = await driver.executeScript(readGlyph);
        return glyph && !glyph.blank ? glyph : null;
      },
      3_000,
    );
    assert.ok(first.alphas > 1, 'the still glyph is not one flat colour');
    await sleep(1_000);
    assert.equal(await driver.executeScript(stageText), 'Define');
    const second = await driver.executeScript(readGlyph);
    assert.equal(second.url, first.url, 'the same picture 1 s later');
  });
});
