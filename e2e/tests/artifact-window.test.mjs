// The artifact window in the real host against the cloud stand-in, as a new
// user meets it: a text file opened with its text, shared by a new link that
// lands on the clipboard, popped out into a window of its own, and a knowledge
// entry edited and saved in such a window. Screenshots go to build/screenshots/.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { By, Key } from 'selenium-webdriver';
import { journalOf } from '../lib/cloud.mjs';
import { clickOn, installBridge, invoke, saveScreenshotAfterPaint, signInThroughPage } from '../lib/page.mjs';
import { systemForSuite } from '../lib/suite.mjs';
import { until } from '../lib/system.mjs';

// The stand-in's seeded user and Library artifacts (cloud-standin/README.md).
const user = { email: 'ada@harbour.test', password: 'standin-ada-2030' };
const NOTES_ID = 'b0c1d2e3-f4a5-4b6c-8d7e-000000000002';
const BRIEF_ID = 'e1f2a3b4-c5d6-4e7f-8a9b-0c1d2e3f4a10';
const NOTES_TEXT = 'Tide at 06:12. Crew of four. Bring rope.';

const xpathText = (text) => JSON.stringify(text);
const windowDialog = By.css('[role="dialog"][aria-label="Artifact"]');
const inWindow = (label) => By.css(`[role="dialog"][aria-label="Artifact"] button[aria-label="${label}"]`);
const withText = (text) => By.xpath(`//*[normalize-space()=${xpathText(text)}]`);

describe('the artifact window', { timeout: 300_000 }, () => {
  let driver;
  let main;
  const system = systemForSuite({ cloud: true, keyring: true }, { ready: (started) => void (driver = started.driver) });
  const journal = journalOf(system);
  const find = (locator, limitMs = 20_000) =>
    until(`${locator}`, async () => (await driver.findElements(locator))[0] ?? null, limitMs);
  const press = async (locator) => {
    const element = await find(locator);
    await driver.executeScript("arguments[0].scrollIntoView({ block: 'center' })", element);
    await clickOn(driver, element);
  };
  // Asked until the window shows it: the shell listens once its code has loaded.
  const openArtifact = (artifactId, shown) =>
    until(
      `the artifact ${artifactId}`,
      async () => {
        const [found] = await driver.findElements(shown);
        if (found) return found;
        await driver.executeScript(
          "window.dispatchEvent(new CustomEvent('olvy-artifact-open', { detail: { artifactId: arguments[0] } }))",
          artifactId,
        );
        return null;
      },
      30_000,
    );
  const windowLabels = async () => {
    await installBridge(driver);
    const answer = await invoke(driver, 'plugin:window|get_all_windows');
    assert.ok(answer.ok, answer.error);
    return answer.value;
  };
  /** Pops the open artifact out and switches to its window once it shows `shown`. */
  async function popOut(artifactId, shown) {
    const label = `detached-artifact-${artifactId}`;
    const before = await driver.getAllWindowHandles();
    await press(inWindow('Pop out to a separate window'));
    await until(`the window "${label}"`, async () => ((await windowLabels()).includes(label) ? true : null), 15_000);
    const handle = await until(
      'its handle',
      async () => (await driver.getAllWindowHandles()).find((each) => !before.includes(each)) ?? null,
      15_000,
    );
    await driver.switchTo().window(handle);
    await find(shown);
    assert.equal(new URL(await driver.getCurrentUrl()).pathname, `/detached/artifact/${artifactId}`);
    return label;
  }

  it('shows the Library, reads a second page from offset 0 on "Load more", and opens "notes.txt" from it', async () => {
    await signInThroughPage(driver, user);
    main = await driver.getWindowHandle();
    const artifactsTotal = By.xpath('//nav[@aria-label="Library"]//button[contains(normalize-space(), "Artifacts")]');
    // The shell hears the request once it is up; asked again until the Library shows.
    await until(
      'the Library',
      async () => {
        await driver.executeScript(
          "window.dispatchEvent(new CustomEvent('olvy-navigate', { detail: { nav: 'knowledge' } }))",
        );
        return until(
          'its totals',
          async () => {
            const [button] = await driver.findElements(artifactsTotal);
            return button && (await button.getText()).replace(/\s+/g, ' ') === 'Artifacts 41' ? button : null;
          },
          3_000,
        ).catch(() => null);
      },
      30_000,
    );
    await find(withText('40 shown'));
    await saveScreenshotAfterPaint(driver, 'library');
    await journal.mark();
    await press(By.xpath('//button[normalize-space()="Load more"]'));
    const [read] = await journal.until('library.artifacts');
    assert.deepEqual([read.query.limit, read.query.offset], ['80', '0']);
    await find(withText('41 shown'));
    await press(By.xpath('//button[.//*[normalize-space()="notes.txt"] or normalize-space()="notes.txt"]'));
    await find(windowDialog);
    await find(By.xpath(`//*[@role="dialog"][@aria-label="Artifact"]//pre[contains(., ${xpathText(NOTES_TEXT)})]`));
    await press(inWindow('Close'));
    await until('the window closed', async () => ((await driver.findElements(windowDialog)).length === 0 ? true : null), 10_000);
  });

  it('opens "notes.txt" with its text', async () => {
    await openArtifact(NOTES_ID, windowDialog);
    await find(By.xpath(`//*[@role="dialog"][@aria-label="Artifact"]//h2[normalize-space()="notes.txt"]`));
    await find(By.xpath(`//*[@role="dialog"][@aria-label="Artifact"]//pre[contains(., ${xpathText(NOTES_TEXT)})]`));
    await find(withText('text/plain · 38 B'));
    await saveScreenshotAfterPaint(driver, 'artifact-window');
  });

  it('creates a link from "Share", copies its address and says "Copied"', async () => {
    await journal.mark();
    await press(inWindow('Share'));
    const popover = By.css('[role="dialog"][aria-label="Share this artifact"]');
    await find(popover);
    await find(withText('Not shared by link yet.'));
    await saveScreenshotAfterPaint(driver, 'artifact-share-popover');
    await press(By.xpath('//*[@aria-label="Share this artifact"]//button[normalize-space()="Create link"]'));
    const [created] = await journal.until('artifactSharing.createLink');
    assert.equal(created.method, 'POST');
    assert.equal(created.status, 200);
    await find(withText('Copied'), 10_000);
    assert.match(created.path, new RegExp(`/library/artifacts/${NOTES_ID}/sharing/link$`));
    // Script may not read the clipboard here; a paste with the keyboard into a field of the test's own may.
    const field = await driver.executeScript(
      `const field = document.createElement('textarea');
       field.setAttribute('data-paste-probe', '');
       field.style.cssText = 'position:fixed;left:0;top:0;z-index:99999';
       document.body.append(field);
       field.focus();
       return field;`,
    );
    await field.sendKeys(Key.chord(Key.CONTROL, 'v'));
    const copied = await until('the pasted address', async () => (await field.getAttribute('value')) || null, 10_000);
    await driver.executeScript('arguments[0].remove()', field);
    assert.match(copied, new RegExp(`/shared/${NOTES_ID}$`));
    await find(withText('Anyone with the link can view this — created just now.'));
  });

  it('pops "notes.txt" out into a window titled "Artifact — notes.txt" with the same text', async () => {
    const label = await popOut(NOTES_ID, By.xpath(`//pre[contains(., ${xpathText(NOTES_TEXT)})]`));
    await installBridge(driver);
    const title = await invoke(driver, 'plugin:window|title', { label });
    assert.ok(title.ok, title.error);
    assert.equal(title.value, 'Artifact — notes.txt');
    await driver.switchTo().window(main);
    // The in-page window steps aside while the artifact has a window of its own.
    await until('the in-page window hidden', async () => ((await driver.findElements(windowDialog)).length === 0 ? true : null), 10_000);
  });

  it('saves "Launch brief" edited in its own window', async () => {
    await openArtifact(BRIEF_ID, By.xpath('//*[@role="dialog"][@aria-label="Artifact"]//h2[normalize-space()="Launch brief"]'));
    await popOut(BRIEF_ID, By.xpath('//*[@data-testid="detached-content"]//button[normalize-space()="Edit"]'));
    await journal.mark();
    await press(By.xpath('//button[normalize-space()="Edit"]'));
    const editor = await find(By.css('textarea[aria-label="Content"]'));
    await until('the entry in the editor', async () => ((await editor.getAttribute('value')).endsWith('in May.') ? true : null), 10_000);
    await editor.sendKeys(' Crew of four.');
    await until('the edit typed', async () => ((await editor.getAttribute('value')).endsWith(' Crew of four.') ? true : null), 10_000);
    await press(By.xpath('//button[normalize-space()="Save"]'));
    const [saved] = await journal.until('knowledge.update');
    assert.equal(saved.method, 'PATCH');
    assert.match(saved.path, new RegExp(`/knowledge/${BRIEF_ID}$`));
    assert.deepEqual(saved.body, { content: '# Launch brief\n\nShip the harbour app in May. Crew of four.' });
    await find(withText('Saved'), 10_000);
    await saveScreenshotAfterPaint(driver, 'artifact-detached-entry');
    await driver.switchTo().window(main);
  });
});
