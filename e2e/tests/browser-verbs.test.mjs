// Browser verbs from the cloud against both real engines, and pairing the
// extension as a new user meets it: the simulated Mac's Safari backed by real
// pages, and headless Chromium running the test extension, paired through the
// card a cloud connect_app raises.
import assert from 'node:assert/strict';
import { mkdir, readFile, rm, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';
import { By } from 'selenium-webdriver';
import { startChromiumWithExtension } from '../lib/chromium.mjs';
import { startFixtureServer } from '../lib/fixture-server.mjs';
import { installBridge, invoke, openSettings, signInThroughPage } from '../lib/page.mjs';
import { startSafariPages } from '../lib/safari-pages.mjs';
import { systemForSuite } from '../lib/suite.mjs';
import { freePort, root, sleep, until } from '../lib/system.mjs';
import { untilCloudActionsListen } from '../lib/cloud.mjs';

// The stand-in's seeded user (cloud-standin/README.md).
const user = { email: 'ada@harbour.test', password: 'standin-ada-2030' };
const chrome = {
  name: 'Google Chrome',
  bundle_id: 'com.google.Chrome',
  pid: 720,
  path: '/Applications/Google Chrome.app',
  team: 'GC8N2XK4TL',
};

const rowSelector = '[data-settings-window] [data-section="machine"] [role="group"][aria-label="Chrome & other browsers"]';
const dialogXPath = '//*[@role="dialog"][.//h2[normalize-space()="Connect your browser"]]';

describe('browser verbs and pairing the extension', { timeout: 300_000 }, () => {
  const home = join(tmpdir(), `olvy-browser-verbs-${process.pid}`);
  const scenarioFile = join(home, 'scenario.json');
  const extraEnv = { OLVY_SCENARIO: scenarioFile };
  let pages, safari, driver, browser, relayPort;

  // The page server and the scenario first: the host reads both as it starts.
  before(
    async () => {
      await rm(home, { recursive: true, force: true });
      await mkdir(home, { recursive: true });
      pages = await startFixtureServer();
      safari = await startSafariPages();
      const scenario = JSON.parse(await readFile(join(root, 'tests/scenarios/safari_pages.json'), 'utf8'));
      scenario.safari.page_server = safari.address;
      // The browser the extension runs in is on this Mac too, so it can be granted.
      scenario.apps.push(chrome);
      await writeFile(scenarioFile, JSON.stringify(scenario));
      relayPort = await freePort();
      extraEnv.OLVY_RELAY_PORT = String(relayPort);
    },
    { timeout: 60_000 },
  );

  const system = systemForSuite({ cloud: true, keyring: true, extraEnv }, { ready: signIn });

  after(async () => {
    browser?.kill();
    await safari?.close();
    await pages?.close();
    await rm(home, { recursive: true, force: true });
  });

  async function signIn(started) {
    driver = started.driver;
    await signInThroughPage(driver, user);
    await untilCloudActionsListen(system);
    await installBridge(driver);
    for (const app of ['Safari', chrome.name]) {
      const granted = await invoke(driver, 'local_grant_app', { app });
      assert.equal(granted.ok, true, granted.error);
    }
  }

  /** Announces a local action and waits until this desktop has answered it. */
  async function act(verb, args) {
    // The driving gate takes at most three actions a second.
    await sleep(450);
    const issued = await system.cloud('POST', '/local-actions', { verb, args, helper_name: 'Pax' });
    assert.ok(issued.delivered >= 1, `the announcement reached the page (${JSON.stringify(issued)})`);
    return until(
      `an answer to ${verb}`,
      async () => {
        const { actions } = await system.cloud('GET', '/local-actions');
        const action = actions.find((a) => a.request_id === issued.request_id);
        return action?.status === 'done' ? action : null;
      },
      60_000,
    );
  }

  const textOf = async (selector) => {
    const found = await driver.findElements(By.css(selector));
    return found.length > 0 ? (await found[0].getText()).trim() : null;
  };
  const dialog = async () => (await driver.findElements(By.xpath(dialogXPath)))[0] ?? null;

  it('pairs Chrome from the card a cloud connect_app raises, with the code the machine pane shows', async () => {
    const platform = await invoke(driver, 'host_platform');
    assert.equal(platform.value?.os, 'macos');
    await openSettings(system, driver, 'Machine access');
    const paneCode = await until(
      'the pairing code in the machine pane',
      async () => {
        const code = await textOf(`${rowSelector} [data-pairing-code]`);
        return /^\d{6}$/.test(code ?? '') ? code : null;
      },
      20_000,
    );
    assert.match(await textOf(rowSelector), /not paired/i);
    // When the card shows its answer and when it goes, in the page's own time.
    await driver.executeScript(
      `const xpath = arguments[0];
       window.__pairing = {};
       const note = () => {
         const card = document.evaluate(xpath, document, null, XPathResult.FIRST_ORDERED_NODE_TYPE, null).singleNodeValue;
         if (card && card.textContent.includes('Connected') && !window.__pairing.connectedAt)
           window.__pairing.connectedAt = performance.now();
         if (!card && window.__pairing.connectedAt && !window.__pairing.goneAt) window.__pairing.goneAt = performance.now();
       };
       new MutationObserver(note).observe(document.body, { subtree: true, childList: true, characterData: true });`,
      dialogXPath,
    );

    const issued = await system.cloud('POST', '/local-actions', {
      verb: 'connect_app',
      args: { app: 'Chrome', action: 'read your open tabs' },
      helper_name: 'Pax',
    });
    assert.ok(issued.delivered >= 1);
    const card = await until('the pairing card', dialog, 20_000);
    assert.match(
      await card.getText(),
      /Chrome needs the Olvy OS extension once — after that, companions can use the browser you're already signed into\./,
    );
    assert.match(await card.getText(), /chrome:\/\/extensions/);
    const cardCode = await until(
      'the code on the card',
      async () => {
        const code = (await card.findElement(By.css('[data-pairing-code]')).getText()).trim();
        return /^\d{6}$/.test(code) ? code : null;
      },
      10_000,
    );
    assert.equal(cardCode, paneCode);
    const summary = await driver.findElement(
      By.xpath('//*[@role="status"][contains(@aria-label, "connect the Olvy OS extension")]'),
    );
    // The card names the companion that asked.
    assert.match(
      await summary.getText(),
      /Pax wants to use Chrome — connect the Olvy OS extension — to read your open tabs\./,
    );
    assert.match(await summary.getText(), /The pairing steps are on screen — this finishes on its own\./);

    // The user pastes the code into the extension in their browser.
    browser = await startChromiumWithExtension({ home, code: cardCode, port: relayPort });

    const action = await until(
      'the connect_app answer',
      async () => {
        const { actions } = await system.cloud('GET', '/local-actions');
        const found = actions.find((a) => a.request_id === issued.request_id);
        return found?.status === 'done' ? found : null;
      },
      60_000,
    );
    assert.deepEqual({ result: action.result, error: action.error }, { result: 'Chrome is connected.', error: null });
    const timing = await until(
      'the card to close by itself',
      async () => {
        const seen = await driver.executeScript('return window.__pairing;');
        return seen.goneAt ? seen : null;
      },
      15_000,
    );
    // It stayed with "Connected" for its 2 s, then went without a click.
    assert.ok(timing.goneAt - timing.connectedAt >= 1900, JSON.stringify(timing));
    assert.equal(await dialog(), null);
    await until(
      'the pane row to read "Chrome paired"',
      async () => /Chrome paired/i.test((await textOf(rowSelector)) ?? ''),
      10_000,
    );
  });

  it('opens a page in Safari and reads it back through its tab- handle', async () => {
    const opened = await act('browser_open_page', { url: pages.url('safari-controls.html') });
    assert.equal(opened.error, null);
    assert.match(opened.result.handle, /^tab-/);
    const loaded = await act('browser_wait_for_load', { handle: opened.result.handle });
    assert.equal(loaded.error, null);
    const read = await act('browser_read_page', { handle: opened.result.handle });
    assert.equal(read.error, null);
    const page = JSON.parse(read.result);
    assert.equal(page.title, 'Safari controls');
    assert.match(page.text, /Not saved/);
    // The page the host read is the real one the page server holds.
    assert.ok(safari.runs.some((run) => run.url === pages.url('safari-controls.html')));
  });

  it('clicks the fixture button in Chromium through a c- handle', async () => {
    const opened = await act('browser_open_page', { url: pages.url('trusted.html'), engine: 'chromium' });
    assert.equal(opened.error, null);
    const { handle } = opened.result;
    assert.match(handle, /^c-/);
    assert.equal((await act('browser_wait_for_load', { handle })).error, null);
    const clicked = await act('browser_click', { handle, selector: '#real', native: true });
    assert.equal(clicked.error, null);
    const read = await act('browser_read_page', { handle });
    assert.equal(read.error, null);
    const page = JSON.parse(read.result);
    assert.match(page.text, /Trusted clicks: 1/);
  });

  it('lists the Safari tab first, then the Chromium one', async () => {
    const listed = await act('browser_list_tabs', {});
    assert.equal(listed.error, null);
    const urls = listed.result.map((tab) => tab.url);
    const safariAt = urls.indexOf(pages.url('safari-controls.html'));
    const chromiumAt = urls.indexOf(pages.url('trusted.html'));
    assert.ok(safariAt >= 0 && chromiumAt >= 0, JSON.stringify(listed.result));
    assert.ok(safariAt < chromiumAt, JSON.stringify(listed.result));
    assert.match(listed.result[chromiumAt].handle, /^c-/);
    assert.match(listed.result[safariAt].handle, /^tab-/);
  });
});
