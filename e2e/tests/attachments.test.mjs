// Attaching files to a chat message in the real window against the cloud
// stand-in: a file picked in the native dialog goes up with its path and rides
// with the next message, wherever it lies; a refused upload, and a picked file
// the app never reads, stay as error chips that are never sent; dropped files upload.
import assert from 'node:assert/strict';
import { mkdir, readFile, writeFile } from 'node:fs/promises';
import { join } from 'node:path';
import { describe, it } from 'node:test';
import { By, Key } from 'selenium-webdriver';
import { asOtherDevice, journalOf } from '../lib/cloud.mjs';
import { clickOn, signInThroughPage, untilChatShown } from '../lib/page.mjs';
import { systemForSuite } from '../lib/suite.mjs';
import { sleep, until } from '../lib/system.mjs';

// The stand-in's seeded user (cloud-standin/README.md).
const user = { email: 'ada@harbour.test', password: 'standin-ada-2030' };

const chips = `return [...document.querySelectorAll('[aria-label="Attached files"] li')].map((li) => li.textContent)`;

describe('attaching files to a message', { timeout: 240_000 }, () => {
  let driver;
  const system = systemForSuite({ cloud: true, keyring: true }, { ready: (started) => void (driver = started.driver) });
  const journal = journalOf(system);
  let workspace;

  async function scrolledIntoView(element) {
    await driver.executeScript("arguments[0].scrollIntoView({ block: 'center' })", element);
    return element;
  }

  // The host logs each chooser it holds for the test control; the click is
  // repeated until one opens, as a user would click again on a page still settling.
  const choosersOpened = async () =>
    (await readFile(system.logFile, 'utf8')).split('A file chooser waits for the test control.').length - 1;

  async function attachThroughDialog(path) {
    const before = await choosersOpened();
    await until(
      'the open dialog',
      async () => {
        const button = await scrolledIntoView(await driver.findElement(By.css('button[aria-label="Attach"]')));
        await clickOn(driver, button);
        await sleep(1_000);
        return (await choosersOpened()) > before || null;
      },
      20_000,
    );
    await system.answerDialog(path);
  }

  async function pressEnterInMessage() {
    const field = await scrolledIntoView(
      await driver.findElement(By.css('form[aria-label="Send a message"] textarea[name="message"]')),
    );
    await clickOn(driver, field);
    await field.sendKeys(Key.ENTER);
  }

  const chipWith = (text) =>
    until(
      `a chip with "${text}"`,
      async () => (await driver.executeScript(chips)).find((chip) => chip.includes(text)),
      20_000,
    );

  async function removeChip(name) {
    await clickOn(
      driver,
      await scrolledIntoView(await driver.findElement(By.css(`button[aria-label="Remove ${name}"]`))),
    );
    await until(
      `the ${name} chip gone`,
      async () => ((await driver.executeScript(chips)).some((chip) => chip.startsWith(name)) ? null : true),
      5_000,
    );
  }

  it('signs in and shows the chat with its attach button', async () => {
    workspace = join(system.home, 'VeziRA');
    await mkdir(workspace, { recursive: true });
    await signInThroughPage(driver, user);
    await untilChatShown(driver);
    assert.ok(await driver.findElement(By.css('button[aria-label="Attach"]')));
  });

  it('uploads a file picked in the dialog with its path, and Enter sends a message carrying its id', async () => {
    const path = join(workspace, 'harbour-brief.md');
    await writeFile(path, '# Harbour brief\nSilt levels are up this spring.\n');
    await attachThroughDialog(path);
    const [upload] = await until(
      'the upload',
      async () => {
        const entries = await journal.entries('files.upload');
        return entries.length > 0 ? entries : null;
      },
      20_000,
    );
    assert.equal(upload.status, 201);
    assert.equal(upload.body.local_path, path);
    assert.equal(upload.body.file.name, 'harbour-brief.md');
    await chipWith('harbour-brief.md0KB');

    await pressEnterInMessage();
    const [sent] = await until(
      'the message',
      async () => {
        const entries = await journal.entries('conversations.sendMessage');
        return entries.length > 0 ? entries : null;
      },
      20_000,
    );
    const stored = (await (await asOtherDevice(user, 'GET', '/files')).json()).find((file) => file.local_path === path);
    assert.ok(stored, 'the cloud keeps the file with its path');
    assert.deepEqual(sent.body.attachments, [stored.id]);
    assert.equal(sent.body.content_type, 'text_with_attachments');
    assert.equal(sent.body.content, 'See attached files');
    await until(
      'the sent file out of the list',
      async () => ((await driver.executeScript(chips)).length === 0 ? true : null),
      5_000,
    );
  });

  it('shows a refused upload as an error chip that Enter never sends, and logs it', async () => {
    await system.cloud('POST', '/files/upload-next', { status: 413 });
    const path = join(workspace, 'survey-scans.pdf');
    await writeFile(path, 'not really a PDF');
    const messagesBefore = (await journal.entries('conversations.sendMessage')).length;
    await attachThroughDialog(path);
    await chipWith('survey-scans.pdfFile too large (50MB max)');

    await pressEnterInMessage();
    await sleep(1_500);
    assert.equal((await journal.entries('conversations.sendMessage')).length, messagesBefore, 'nothing is sent');
    assert.deepEqual(await driver.executeScript(chips), ['survey-scans.pdfFile too large (50MB max)']);
    await until(
      'the log line',
      async () =>
        /upload failed path=dialog class=server file="survey-scans\.pdf" bytes=16 error=ApiError/.test(
          await readFile(system.logFile, 'utf8'),
        ) || null,
      10_000,
    );
    await removeChip('survey-scans.pdf');
  });

  it('uploads a file picked from a fresh Documents folder outside the workspace', async () => {
    const documents = join(system.home, 'Documents');
    await mkdir(documents, { recursive: true });
    const path = join(documents, 'tide-report.txt');
    await writeFile(path, 'Spring tides at dawn.');
    const uploadsBefore = (await journal.entries('files.upload')).length;
    await attachThroughDialog(path);
    const [upload] = await until(
      'the upload',
      async () => {
        const entries = (await journal.entries('files.upload')).slice(uploadsBefore);
        return entries.length > 0 ? entries : null;
      },
      20_000,
    );
    assert.equal(upload.status, 201);
    assert.equal(upload.body.local_path, path);
    await chipWith('tide-report.txt0KB');
    await removeChip('tide-report.txt');
  });

  it('still refuses a picked file that looks like a credential store, and says what can be read', async () => {
    const path = join(system.home, 'Documents', '.env');
    await writeFile(path, 'TOKEN=not for the cloud');
    const uploadsBefore = (await journal.entries('files.upload')).length;
    await attachThroughDialog(path);
    const chip = await chipWith("Couldn't read the file from disk — ");
    assert.match(
      chip,
      /^\.envCouldn't read the file from disk — Access denied: that path is outside the folders you granted\. Only files in your workspace folder or a folder you granted can be read/,
    );
    assert.doesNotMatch(chip, /\.\./);
    assert.equal((await journal.entries('files.upload')).length, uploadsBefore, 'nothing is uploaded');
    await removeChip('.env');
  });

  it('uploads both files of a drop', async () => {
    const uploadsBefore = (await journal.entries('files.upload')).length;
    await driver.executeScript(`
      const zone = document.querySelector('form[aria-label="Send a message"]').parentElement;
      const files = new DataTransfer();
      files.items.add(new File(['tide table'], 'tides.csv', { type: 'text/csv' }));
      files.items.add(new File(['{"silt": 4}'], 'silt.json', { type: 'application/json' }));
      for (const type of ['dragenter', 'dragover', 'drop']) {
        zone.dispatchEvent(new DragEvent(type, { dataTransfer: files, bubbles: true, cancelable: true }));
      }
    `);
    const uploads = await until(
      'both uploads',
      async () => {
        const entries = (await journal.entries('files.upload')).slice(uploadsBefore);
        return entries.length === 2 ? entries : null;
      },
      20_000,
    );
    assert.deepEqual(uploads.map((entry) => [entry.status, entry.body.file.name, entry.body.local_path]).sort(), [
      [201, 'silt.json', undefined],
      [201, 'tides.csv', undefined],
    ]);
    await chipWith('tides.csv0KB');
    await chipWith('silt.json0KB');
    assert.equal(
      await driver.findElements(By.xpath("//*[normalize-space()='Drop files here']")).then((found) => found.length),
      0,
    );
  });
});
