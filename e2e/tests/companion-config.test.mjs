// A team member's configuration dialog in the real window against the cloud
// stand-in: opened from the board, renamed, recoloured with the slider, a skill
// uploaded from a file, two voice previews in a row, and the Together and
// Abilities tabs lent by the settings.
import assert from 'node:assert/strict';
import { writeFile } from 'node:fs/promises';
import { join } from 'node:path';
import { describe, it } from 'node:test';
import { By, Key } from 'selenium-webdriver';
import {
  clickOn,
  dragAcross,
  navigateTo,
  saveScreenshotAfterPaint,
  signInThroughPage,
} from '../lib/page.mjs';
import { journalOf } from '../lib/cloud.mjs';
import { systemForSuite } from '../lib/suite.mjs';
import { until } from '../lib/system.mjs';

const ada = { email: 'ada@harbour.test', password: 'standin-ada-2030' };
const juno = '3f6c1a52-8d2e-4b7a-9c11-5e0d4f7a2b01';
const dialog = By.css(`[data-config-dialog="${juno}"]`);

describe("a companion's configuration dialog", { timeout: 300_000 }, () => {
  let driver;
  const system = systemForSuite({ cloud: true, keyring: true }, { ready: (started) => void (driver = started.driver) });
  const journal = journalOf(system);
  const within = async (locator) => (await driver.findElement(dialog)).findElement(locator);
  const tab = (name) => within(By.xpath(`.//button[@role="tab"][normalize-space()=${JSON.stringify(name)}]`));
  const helperChanges = async (field) =>
    (await journal.entries('helpers.update')).filter((entry) => entry.path.endsWith(juno) && field in (entry.body ?? {}));

  it('opens when Juno is selected on the board', async () => {
    await signInThroughPage(driver, ada);
    const card = await navigateTo(driver, 'dashboard', By.css('[data-card][aria-label="Juno"]'));
    await clickOn(driver, card);
    await until('the dialog', async () => ((await driver.findElements(dialog)).length > 0 ? true : null), 20_000);
    await saveScreenshotAfterPaint(driver, 'companion-config');
  });

  it('renames Juno with one change of the name', async () => {
    await clickOn(driver, await within(By.css('button[title="Click to rename"]')));
    const field = await within(By.css('input[aria-label="Name"]'));
    // Typed over as a user does: the old name rubbed out, the new one written, Enter.
    await field.sendKeys(Key.END, ...Array(4).fill(Key.BACK_SPACE), 'Juno Two', Key.ENTER);
    const changes = await until(
      'the rename saved',
      async () => {
        const found = await helperChanges('name');
        return found.length > 0 ? found : null;
      },
      10_000,
    );
    assert.deepEqual(
      changes.map((entry) => entry.body),
      [{ name: 'Juno Two' }],
    );
  });

  it('saves one colour, after the slider stops', async () => {
    const slider = await within(By.css('input[aria-label="Member colour"]'));
    const box = await driver.executeScript(
      'const b = arguments[0].getBoundingClientRect(); return { left: b.left, right: b.right, y: b.top + b.height / 2 }',
      slider,
    );
    await dragAcross(driver, { x: box.left + 10, y: box.y }, { x: box.right - 20, y: box.y });
    const shown = await driver.executeScript('return arguments[0].value', slider);
    const colours = await until(
      'the colour saved',
      async () => {
        const found = await helperChanges('color');
        return found.length > 0 ? found : null;
      },
      10_000,
    );
    // Nothing more arrives after the one save: an edit of the prompt, saved 800 ms after its
    // keystroke, lands after any second colour save would have (150 ms after the last move).
    await (await within(By.css('textarea[aria-label="System Prompt"]'))).sendKeys('.');
    await until('the prompt saved', async () => ((await helperChanges('persona')).length > 0 ? true : null), 10_000);
    assert.equal((await helperChanges('color')).length, 1, JSON.stringify(colours));
    assert.match(colours[0].body.color, /^#[0-9a-f]{6}$/);
    assert.notEqual(shown, '0');
  });

  it('uploads weekly.md as a skill and assigns it to Juno', async () => {
    await clickOn(driver, await tab('Skills'));
    const file = join(system.home, 'weekly.md');
    await writeFile(file, '## Weekly report\nSum up the week in five lines.\n');
    const input = await within(By.css('input[data-skill-file]'));
    await driver.executeScript('arguments[0].focus()', input);
    await system.answerFileChooser(file);
    const made = await until(
      'the pack made',
      async () => (await journal.entries('skillPacks.create')).find((entry) => entry.status === 201) ?? null,
      15_000,
    );
    assert.equal(made.body.name, 'Weekly report');
    const assigned = await until(
      'the pack assigned',
      async () => (await journal.entries('skillPacks.assign'))[0] ?? null,
      15_000,
    );
    assert.match(assigned.path, new RegExp(`/skill-packs/[^/]+/assign/${juno}$`));
    assert.notEqual(assigned.path, `/skill-packs/undefined/assign/${juno}`);
  });

  it('aborts the first voice preview when a second voice is chosen, and plays only the second', async () => {
    await clickOn(driver, await tab('Voice'));
    // Held in the stand-in long enough for the second click to overtake the first.
    await system.cloud('PUT', '/voices/preview-delay', { delay_ms: 4_000 });
    // Every voice that shows the playing mark, however briefly.
    await driver.executeScript(
      `
      const box = arguments[0];
      window.__played = [];
      new MutationObserver(() => {
        for (const mark of box.querySelectorAll('[aria-label="Playing"]')) {
          const voice = mark.closest('[data-voice]').dataset.voice;
          if (window.__played.at(-1) !== voice) window.__played.push(voice);
        }
      }).observe(box, { subtree: true, childList: true });`,
      await driver.findElement(dialog),
    );
    // The journal writes a call down once it is answered, so the second click follows at once,
    // well within the time the first is held.
    await clickOn(driver, await within(By.css('button[data-voice="voice-ava"]')));
    await clickOn(driver, await within(By.css('button[data-voice="voice-maya"]')));
    // Ava's answer comes first; had its request not been aborted, it would have played.
    await until(
      'both previews answered',
      async () => ((await journal.entries('voicePreview.play')).length === 2 ? true : null),
      20_000,
    );
    const played = await until(
      'a preview played',
      async () => {
        const now = await driver.executeScript('return window.__played');
        return now.length > 0 ? now : null;
      },
      10_000,
    );
    assert.deepEqual(played, ['voice-maya']);
    const alerts = await driver.findElements(By.css(`[data-config-dialog="${juno}"] [role="alert"]`));
    assert.equal(alerts.length, 0);
    await system.cloud('PUT', '/voices/preview-delay', { delay_ms: 0 });
  });

  it('shows the tier switches with the note under "Together", and the abilities under "Abilities"', async () => {
    await clickOn(driver, await tab('Together'));
    const shown = (locator) => async () => ((await driver.findElements(locator)).length > 0 ? true : null);
    const inDialog = (xpath) => By.xpath(`//*[@data-config-dialog="${juno}"]${xpath}`);
    await until(
      'the tier switches',
      shown(inDialog('//button[@aria-label="Everyday actions: Auto-approved"]')),
      20_000,
    );
    await until(
      'the note',
      shown(inDialog('//*[normalize-space()="Turning something off for good stays in Settings › Preferences."]')),
      5_000,
    );
    await saveScreenshotAfterPaint(driver, 'companion-config-together');
    await clickOn(driver, await tab('Abilities'));
    await until(
      'the worker caps',
      shown(inDialog('//*[normalize-space()="Up to 3 per job · 200 credits per job"]')),
      20_000,
    );
    await until(
      'no phone agent',
      shown(inDialog('//*[@role="group"][@aria-label="Phone"]//*[normalize-space()="No"]')),
      5_000,
    );
  });
});
