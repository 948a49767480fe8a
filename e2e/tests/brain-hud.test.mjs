// The memory panel beside the brain as a new user meets it in the real window
// against the cloud stand-in (without the 3D world): searching her memory,
// telling her something through the chat, and giving her files and a folder.
// Screenshots of the panel expanded and collapsed go to build/screenshots/.
import assert from 'node:assert/strict';
import { writeFile } from 'node:fs/promises';
import { join } from 'node:path';
import { describe, it } from 'node:test';
import { By } from 'selenium-webdriver';
import { journalOf } from '../lib/cloud.mjs';
import { appOrigin, clickOn, clickUntil, saveScreenshotAfterPaint, signInThroughPage } from '../lib/page.mjs';
import { systemForSuite } from '../lib/suite.mjs';
import { until } from '../lib/system.mjs';

const ada = { email: 'ada@harbour.test', password: 'standin-ada-2030' };
const PANEL = 'Her memory — search, filters and the files';
const panel = By.css(`aside[aria-label="${PANEL}"]`);
const within = (text, tag = 'button') =>
  By.xpath(`//aside[@aria-label="${PANEL}"]//${tag}[normalize-space()=${JSON.stringify(text)}]`);
const arrivals = By.css('[aria-label="Files arriving in the brain"]');

describe('the memory panel', { timeout: 300_000 }, () => {
  let driver;
  const system = systemForSuite({ cloud: true, keyring: true }, { ready: (started) => void (driver = started.driver) });
  const journal = journalOf(system);
  const shown = (locator) => async () => ((await driver.findElements(locator)).length > 0 ? true : null);
  const gone = (locator) => async () => ((await driver.findElements(locator)).length === 0 ? true : null);
  const text = async () =>
    driver.executeScript(`return document.querySelector('aside[aria-label="${PANEL}"]')?.innerText ?? ''`);

  async function choose(menuItem, testId, paths) {
    await clickOn(driver, await driver.findElement(within('Upload files & folders')));
    await clickOn(driver, await driver.wait(async () => (await driver.findElements(within(menuItem)))[0], 5_000));
    // Under WebDriver the chooser never shows: the focused input is answered through the driver.
    await driver.executeScript(`document.querySelector('[data-testid="${testId}"]').focus()`);
    await system.answerFileChooser(paths);
  }

  it('comes with the brain, and searches once for a settled query', async () => {
    await signInThroughPage(driver, ada);
    await driver.get(`${appOrigin}/?webgl=off`);
    const dot = By.css('[data-world-switcher] [role="tab"][aria-label="Bring Brain forward"]');
    await clickUntil(driver, dot, 'the memory panel', shown(panel));
    await until('the stored categories', async () => ((await text()).includes('Memories') ? true : null), 20_000);
    await saveScreenshotAfterPaint(driver, 'brain-hud-expanded');
    await journal.mark();
    const field = await driver.findElement(By.css(`aside[aria-label="${PANEL}"] input[aria-label="Search memory"]`));
    await field.sendKeys('plan');
    await until('the match count', async () => (/\d+\s*of these match/.test(await text()) ? true : null), 20_000);
    const searchesNow = async () =>
      (await journal.entries()).filter((e) => e.path === '/search');
    const searches = await until(
      'the search',
      async () => ((await searchesNow()).length > 0 ? searchesNow() : null),
      10_000,
    );
    assert.equal(searches.length, 1, 'one search for the settled query, none per key');
    assert.equal(searches[0].query.q, 'plan');
    await clickOn(driver, await driver.findElement(By.css('button[aria-label="Clear search"]')));
    await clickOn(
      driver,
      await driver.findElement(
        By.xpath(`//aside[@aria-label="${PANEL}"]//button[@aria-expanded][contains(., "Filters")]`),
      ),
    );
    await until('the summary line', async () => ((await text()).includes('Everything') ? true : null), 5_000);
    await saveScreenshotAfterPaint(driver, 'brain-hud-collapsed');
  });

  it('puts a note for her into the chat without sending it', async () => {
    await journal.mark();
    await clickOn(driver, await driver.findElement(within('Tell her something')));
    await until(
      'the note in the chat',
      async () => {
        const values = await driver.executeScript(
          `return [...document.querySelectorAll('textarea')].map((t) => t.value)`,
        );
        return values.includes('Something you should know: ') ? true : null;
      },
      10_000,
    );
    assert.equal((await journal.entries('conversations.sendMessage')).length, 0, 'nothing is sent');
    await driver.executeScript(`window.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape' }))`);
  });

  it('gives her two files in order and says she has them', async () => {
    const a = join(system.home, 'first-notes.md');
    const b = join(system.home, 'second-notes.md');
    await writeFile(a, '# First\n');
    await writeFile(b, '# Second\n');
    await journal.mark();
    await choose('Files…', 'hud-files-input', [a, b]);
    await until(
      'the outcome',
      async () => ((await text()).includes('She has all 2 — watch them arrive.') ? true : null),
      20_000,
    );
    const uploads = await journal.entries('files.upload');
    assert.deepEqual(
      uploads.map((u) => u.body?.file?.name),
      ['first-notes.md', 'second-notes.md'],
    );
    await until('the arrivals card shown', shown(arrivals), 5_000);
    await until('the arrivals card gone', gone(arrivals), 15_000);
  });
  it('files a chosen folder into a folder of its name', async () => {
    await journal.mark();
    await clickOn(driver, await driver.findElement(within('Upload files & folders')));
    await clickOn(driver, await driver.wait(async () => (await driver.findElements(within('A folder…')))[0], 5_000));
    // This driver cannot choose a folder in the chooser; the input is answered as the chooser
    // answers it for a folder "Trip": its files, each with its path inside the folder.
    await driver.executeScript(`
      const input = document.querySelector('[data-testid="hud-folder-input"]');
      const chosen = new DataTransfer();
      for (const [name, text] of [['ferry.md', '# Ferry'], ['hotel.md', '# Hotel']]) {
        const file = new File([text], name, { type: 'text/markdown' });
        Object.defineProperty(file, 'webkitRelativePath', { value: 'Trip/' + name });
        chosen.items.add(file);
      }
      input.files = chosen.files;
      input.dispatchEvent(new Event('change', { bubbles: true }));`);
    const [made] = await journal.until('knowledge.createFolder');
    assert.equal(made.body?.name, 'Trip');
    const moved = await journal.until('files.moveToFolder', 2);
    assert.equal(moved.length, 2);
    assert.equal(moved[0].body.folder_id, moved[1].body.folder_id);
    assert.ok(moved[0].body.folder_id, 'a folder, not the top');
    assert.deepEqual(
      (await journal.entries('files.upload')).map((u) => u.body?.file?.name),
      ['ferry.md', 'hotel.md'],
    );
  });
});
