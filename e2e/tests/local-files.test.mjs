// Local files in the real window against the cloud stand-in: the user's data
// saved where the save dialog points, and a granted folder registered for
// indexing kept current in the cloud.
import assert from 'node:assert/strict';
import { mkdir, readFile, writeFile } from 'node:fs/promises';
import { join } from 'node:path';
import { describe, it } from 'node:test';
import { By } from 'selenium-webdriver';
import { clickOn, installBridge, invoke, onSignInPage, openSettings, submitSignIn } from '../lib/page.mjs';
import { systemForSuite } from '../lib/suite.mjs';
import { sleep, until } from '../lib/system.mjs';
import { asOtherDevice, journalOf } from '../lib/cloud.mjs';

const appOrigin = 'olvy://localhost';
// The stand-in's seeded user (cloud-standin/README.md).
const user = { email: 'ada@harbour.test', password: 'standin-ada-2030' };
// The watcher's first walk comes 5 s after the signed-in page opens, the next ones every 30 s.
const NEXT_SWEEP_MS = 45_000;

// The index's content hash: value * 31 + each UTF-16 unit, as a signed 32-bit integer, in base 36.
function contentHash(text) {
  let value = 0;
  for (let i = 0; i < text.length; i++) value = (Math.imul(value, 31) + text.charCodeAt(i)) | 0;
  return value.toString(36);
}

describe('local files', { timeout: 300_000 }, () => {
  let driver;
  const system = systemForSuite({ cloud: true, keyring: true }, { ready: (started) => void (driver = started.driver) });
  const journal = journalOf(system);
  let indexed;

  it('signs in with a granted folder registered for indexing, which it walks once without uploading', async () => {
    indexed = join(system.home, 'Notes');
    await mkdir(indexed, { recursive: true });
    await writeFile(join(indexed, 'before.md'), 'here from the start');
    await system.cloud('POST', '/local-index/folders', { path: indexed, label: 'Notes' });
    await until('the sign-in page', () => onSignInPage(driver), 20_000);
    await installBridge(driver);
    const grant = await invoke(driver, 'grant_folder_access', { path: indexed, label: 'Notes' });
    assert.equal(grant.ok, true, grant.error);
    await submitSignIn(driver, user);
    await until('the signed-in page', async () => (await driver.getCurrentUrl()) === `${appOrigin}/`, 20_000);
    await until('the folder list', async () => (await journal.entries('localIndex.listFolders')).length > 0, 20_000);
    // The first walk of a small folder follows the list at once.
    await sleep(2_000);
    assert.deepEqual(await journal.entries('localIndex.syncDelta'), []);
  });

  it('uploads a file added on disk within the next sweep', async () => {
    await writeFile(join(indexed, 'added.md'), 'written after the first walk');
    const [delta] = await until(
      'the sync delta',
      async () => {
        const entries = await journal.entries('localIndex.syncDelta');
        return entries.length > 0 ? entries : null;
      },
      NEXT_SWEEP_MS,
    );
    assert.equal(delta.status, 200);
    assert.deepEqual(delta.body.added, [
      {
        relative_path: 'added.md',
        file_name: 'added.md',
        file_type: 'md',
        size_bytes: Buffer.byteLength('written after the first walk'),
        content_text: 'written after the first walk',
        content_hash: contentHash('written after the first walk'),
      },
    ]);
    assert.deepEqual([delta.body.changed, delta.body.deleted_paths], [[], []]);
  });

  it('saves "Download my data" where the save dialog points, as the cloud answered it', async () => {
    const documents = join(system.home, 'Documents');
    await mkdir(documents, { recursive: true });
    const target = join(documents, 'olvy-data-export.json');
    await openSettings(system, driver, 'Account');
    const button = await until(
      'the download button',
      async () => (await driver.findElements(By.xpath("//button[contains(., 'Download my data')]")))[0],
      20_000,
    );
    await driver.executeScript('arguments[0].scrollIntoView({ block: "center" });', button);
    await clickOn(driver, button);
    await until('the save dialog', async () => (await journal.entries('user.exportData')).length > 0, 20_000);
    await system.answerDialog(target);
    const written = await until('the saved export', () => readFile(target, 'utf8').catch(() => null), 20_000);

    const answer = await (await asOtherDevice(user, 'GET', '/user/data-export')).json();
    assert.equal(written, JSON.stringify(answer, null, 2));
    assert.match(written, /^\{\n {2}"profile": \{\n {4}"/);
    assert.deepEqual(await driver.findElements(By.xpath("//p[contains(., 'The export didn')]")), []);
  });
});
