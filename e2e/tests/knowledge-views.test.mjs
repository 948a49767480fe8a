// The documents view in the real window against the cloud stand-in, as a new
// user tries it: the seeded folder and entries shown, a file uploaded through
// the native dialog, a folder renamed in place, a document dragged into a
// folder and saved with Ctrl+S, and a folder downloaded.
import assert from 'node:assert/strict';
import { mkdir, readFile, writeFile } from 'node:fs/promises';
import { join } from 'node:path';
import { describe, it } from 'node:test';
import { By, Key } from 'selenium-webdriver';
import { journalOf } from '../lib/cloud.mjs';
import { clickOn, contextClickOn, dragAcross, saveScreenshotAfterPaint, signInThroughPage } from '../lib/page.mjs';
import { systemForSuite } from '../lib/suite.mjs';
import { until } from '../lib/system.mjs';

// The stand-in's seeded user (cloud-standin/README.md).
const user = { email: 'ada@harbour.test', password: 'standin-ada-2030' };

const xpathText = (text) => JSON.stringify(text);
const folderRow = (name) =>
  By.xpath(`//div[@data-drop-kind="folder"][.//button[normalize-space()=${xpathText(name)}]]`);
const entryRow = (title) =>
  By.xpath(`//div[@data-drop-kind="entry"][.//button[normalize-space()=${xpathText(title)}]]`);

describe('the documents view', { timeout: 300_000 }, () => {
  let driver;
  const system = systemForSuite({ cloud: true, keyring: true }, { ready: (started) => void (driver = started.driver) });
  const journal = journalOf(system);

  const find = (locator) => until(`${locator}`, async () => (await driver.findElements(locator))[0] ?? null, 20_000);
  const shown = async (locator) => {
    const element = await find(locator);
    await driver.executeScript("arguments[0].scrollIntoView({ block: 'center' })", element);
    return element;
  };
  // A row the list redraws (after a move) goes stale; it is found again and pressed.
  const press = (locator) =>
    until(
      `${locator} pressed`,
      async () => {
        await clickOn(driver, await shown(locator));
        return true;
      },
      20_000,
    );

  const choosersOpened = async () =>
    (await readFile(system.logFile, 'utf8')).split('waits for the test control.').length - 1;
  async function answerChooserOf(click, path) {
    const before = await choosersOpened();
    await until(
      'a chooser',
      async () => {
        await click();
        // A click that landed while the page was still settling opens nothing; the user clicks again.
        return until('the chooser opened', async () => (await choosersOpened()) > before || null, 3_000).catch(
          () => null,
        );
      },
      20_000,
    );
    await system.answerDialog(path);
  }

  it('opens the documents view with the seeded folder and entries', async () => {
    await signInThroughPage(driver, user);
    // The documents panel shows over the page while the world's camera is on the
    // island; the store is there once the shell is up.
    await until(
      'the documents panel',
      async () => {
        await driver.executeScript("window.__swarmStore?.getState().setCameraMode('island')");
        return until(
          'the sidebar',
          async () => (await driver.findElements(By.css('aside[aria-label="Knowledge"]')))[0] ?? null,
          3_000,
        ).catch(() => null);
      },
      30_000,
    );
    await find(folderRow('Home'));
    await find(entryRow('Morning routine'));
  });

  it('uploads a file picked in the native dialog, shown under Uploads', async () => {
    const path = join(system.home, 'VeziRA', 'tide-table.txt');
    await writeFile(path, 'High water at 06:12.\n');
    await journal.mark();
    await answerChooserOf(() => press(By.xpath('//button[normalize-space()="Upload Files"]')), path);
    const [upload] = await journal.until('files.upload');
    assert.equal(upload.status, 201);
    await find(By.xpath('//div[@data-drop-kind="upload"]//button[normalize-space()="tide-table.txt"]'));
  });

  it('renames a new folder in place', async () => {
    await journal.mark();
    await press(By.css('button[aria-label="New folder"]'));
    const field = await find(By.css('input[aria-label="Folder name"]'));
    // The name comes selected, so typing replaces it.
    await field.sendKeys('Plans', Key.ENTER);
    const [renamed] = await journal.until('knowledge.updateFolder');
    assert.deepEqual(renamed.body, { name: 'Plans' });
    await find(folderRow('Plans'));
  });

  it('moves "Morning routine" into "Home" when dragged onto the folder', async () => {
    await journal.mark();
    const box = async (locator) =>
      driver.executeScript(
        `const b = arguments[0].getBoundingClientRect(); return { x: b.left + b.width / 2, y: b.top + b.height / 2 };`,
        await shown(locator),
      );
    const from = await box(entryRow('Morning routine'));
    const to = await box(folderRow('Home'));
    await dragAcross(driver, from, to);
    const [moved] = await journal.until('knowledge.moveToFolder');
    assert.equal(moved.status, 200);
    assert.ok(Array.isArray(moved.body), JSON.stringify(moved.body));
    assert.equal(moved.body.length, 1);
  });

  it('saves an edited document on Ctrl+S and says "Saved"', async () => {
    await journal.mark();
    await press(entryRow('Morning routine'));
    await press(By.xpath('//button[normalize-space()="Edit source"]'));
    const source = await find(By.css('textarea[aria-label="Source"]'));
    // Typed once the entry's text is in the field (its arrival would replace an earlier edit), and saved once
    // the edit is in it.
    const value = () => source.getAttribute('value');
    await until('the entry in the editor', async () => ((await value()).endsWith('then inbox.') ? true : null), 10_000);
    await source.sendKeys(Key.END, ' then stretch.');
    await until('the edit typed', async () => ((await value()).endsWith(' then stretch.') ? true : null), 10_000);
    await source.sendKeys(Key.chord(Key.CONTROL, 's'));
    const [saved] = await journal.until('knowledge.update');
    assert.equal(saved.method, 'PATCH');
    assert.match(saved.body.content, / then stretch\.$/);
    assert.equal(saved.body.word_count, saved.body.content.split(/\s+/).filter(Boolean).length);
    await find(By.xpath('//*[normalize-space()="Saved"]'));
    await saveScreenshotAfterPaint(driver, 'knowledge-sidebar-entry');
  });

  it('files a new document into "Plans" inside "Home", and its saved text reaches the disk copy there', async () => {
    const centreOf = async (locator) =>
      driver.executeScript(
        `const b = arguments[0].getBoundingClientRect(); return { x: b.left + b.width / 2, y: b.top + b.height / 2 };`,
        await shown(locator),
      );
    await journal.mark();
    await dragAcross(driver, await centreOf(folderRow('Plans')), await centreOf(folderRow('Home')));
    const [nested] = await journal.until('knowledge.updateFolder');
    assert.ok(nested.body.parent_folder_id, JSON.stringify(nested.body));

    await press(By.css('button[aria-label="New document"]'));
    const title = await find(By.css('input[aria-label="Document title"]'));
    await title.sendKeys('Harbour plan', Key.ENTER);
    await journal.until('knowledge.update');
    await journal.mark();
    await dragAcross(driver, await centreOf(entryRow('Harbour plan')), await centreOf(folderRow('Plans')));
    await journal.until('knowledge.moveToFolder');

    await press(entryRow('Harbour plan'));
    await press(By.xpath('//button[normalize-space()="Edit source"]'));
    const source = await find(By.css('textarea[aria-label="Source"]'));
    await source.sendKeys(Key.END, 'Moorings first.');
    await until(
      'the edit typed',
      async () => ((await source.getAttribute('value')).endsWith('Moorings first.') ? true : null),
      10_000,
    );
    await journal.mark();
    await source.sendKeys(Key.chord(Key.CONTROL, 's'));
    await journal.until('knowledge.update');
    const copy = join(system.home, 'VeziRA', 'workspace', 'knowledge', 'Home', 'Plans', 'Harbour plan.md');
    await until(
      'the disk copy with the saved text',
      async () => ((await readFile(copy, 'utf8').catch(() => '')).includes('Moorings first.') ? true : null),
      20_000,
    );
  });

  // Last: after the driver's right click a drag would start nothing (see contextClickOn).
  it('downloads "Home" through its right-click "Download Folder" into a picked folder', async () => {
    const target = join(system.home, 'Exports');
    await mkdir(target, { recursive: true });
    await answerChooserOf(async () => {
      await contextClickOn(driver, await shown(folderRow('Home')));
      await press(By.xpath('//*[@role="menu"]//button[normalize-space()="Download Folder"]'));
    }, target);
    const written = join(target, 'Home', 'Coffee order.md');
    const text = await until('the downloaded document', () => readFile(written, 'utf8').catch(() => null), 20_000);
    assert.match(text, /\S/);
  });
});
