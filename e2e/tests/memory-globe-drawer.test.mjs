// Exploring the memory globe in the real window, 3D on, against the stand-in's
// seeded graph: the wheel's zoom within its limits and back with "Reset view",
// a label opening the drawer "What she remembers" with the node's detail read
// from the cloud, "Ask Olvy" filling the chat's field without sending, and
// forgetting a memory (refused once, then done). Every step waits for what
// the page shows, never for frames or time.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { By, Origin } from 'selenium-webdriver';
import { clickOn, clickUntil, saveScreenshotAfterPaint, signInThroughPage } from '../lib/page.mjs';
import { systemForSuite } from '../lib/suite.mjs';
import { until } from '../lib/system.mjs';

// The stand-in's seeded user (cloud-standin/README.md).
const ada = { email: 'ada@harbour.test', password: 'standin-ada-2030' };
const Q3 = { id: 'm-q3', payloadId: 'mem-q3', label: 'Q3 plan' };

const drawer = By.css('[role="dialog"][aria-label="What she remembers"]');
const q3Label = By.css(`[data-globe-labels] button[aria-label="Open ${Q3.label}"]`);
const inDrawer = (text) => By.xpath(`//*[@aria-label="What she remembers"]//button[normalize-space()="${text}"]`);
const confirmForget = By.xpath(
  '//*[@aria-label="What she remembers"]//*[@role="group"]//button[normalize-space()="Forget"]',
);

describe('exploring the memory globe', { timeout: 400_000 }, () => {
  let driver;
  let since = 0;
  const system = systemForSuite({ cloud: true, keyring: true }, { ready: (started) => void (driver = started.driver) });
  const journal = async (operation) =>
    (await system.cloud('GET', `/journal?operation=${operation}&since=${since}`)).entries;

  const readout = () =>
    driver.executeScript(`return document.querySelector('[data-zoom-readout]')?.textContent ?? null`);
  const readoutIs = (text) =>
    until(`the zoom readout at ${text}`, async () => ((await readout()) === text ? true : null), 60_000);
  const drawerText = async () => {
    const [found] = await driver.findElements(drawer);
    return found ? found.getText() : null;
  };
  const labelShown = () =>
    driver.executeScript(
      `const label = document.querySelector(arguments[0]);
       return label !== null && getComputedStyle(label).visibility === 'visible';`,
      `[data-globe-labels] button[aria-label="Open ${Q3.label}"]`,
    );

  /** `steps` wheel notches of `deltaY` pixels each over the middle of the globe's area. */
  async function wheel(steps, deltaY) {
    const { x, y, zoom } = await driver.executeScript(`
      const box = document.querySelector('[data-globe-area]').getBoundingClientRect();
      return { x: box.left + box.width / 2, y: box.top + box.height / 2, zoom: window.outerWidth / window.innerWidth };`);
    let actions = driver.actions();
    for (let i = 0; i < steps; i += 1) {
      actions = actions.scroll(Math.round(x * zoom), Math.round(y * zoom), 0, deltaY, Origin.VIEWPORT);
    }
    await actions.perform();
  }

  it('zooms by the wheel no further than 50 % and 450 %, and "Reset view" brings back 100 %', async () => {
    await signInThroughPage(driver, ada);
    const dot = By.css('[data-world-switcher] [role="tab"][aria-label="Bring Brain forward"]');
    await clickUntil(driver, dot, 'the globe with its input area', async () =>
      (await driver.findElements(By.css('[data-brain-layer] [data-globe-area]'))).length > 0 ? true : null,
    );
    await until(
      'the twelve seeded nodes drawn',
      () =>
        driver.executeScript(
          `return document.querySelector('[data-brain-nodes]')?.dataset.brainNodes === '12' || null`,
        ),
      60_000,
    );
    const area = await driver.findElement(By.css('[data-globe-area]'));
    assert.equal(await area.getAttribute('aria-label'), 'Her brain — drag to orbit, shift drag to pan, scroll to zoom');
    await wheel(100, 100);
    await readoutIs('50%');
    await wheel(100, -100);
    await readoutIs('450%');
    await clickOn(
      driver,
      await driver.findElement(
        By.xpath('//*[@aria-label="Brain view controls"]//button[normalize-space()="Reset view"]'),
      ),
    );
    await readoutIs('100%');
  });

  it('opens "What she remembers" from a label, with the detail read from the cloud', async () => {
    since = (await system.cloud('GET', '/journal')).entries.at(-1)?.seq ?? 0;
    // Still, so the label stays where it is clicked.
    const motion = By.xpath('//*[@aria-label="Brain view controls"]//button[normalize-space()="Motion"]');
    await clickOn(driver, await driver.findElement(motion));
    await until('the label of Q3 plan shown', async () => ((await labelShown()) ? true : null), 60_000);
    await clickUntil(driver, q3Label, 'the drawer of Q3 plan', async () =>
      (await drawerText())?.includes(Q3.label) ? true : null,
    );
    const text = await drawerText();
    for (const part of ['Memories · Memory', 'connections', 'Healthy: linked and current', 'Connections', 'Forget']) {
      assert.ok(text.includes(part), `the drawer shows "${part}"`);
    }
    await until('the detail read', async () => ((await journal('memoryGraph.node')).length > 0 ? true : null), 20_000);
    const reads = await journal('memoryGraph.node');
    assert.equal(reads.at(-1).path, `/memory-graph/nodes/${Q3.id}`);
    await until(
      'the summary in place of "Reading it…"',
      async () => (!(await drawerText()).includes('Reading it…') ? true : null),
      20_000,
    );
    await saveScreenshotAfterPaint(driver, 'memory-drawer');
  });

  it('hands "Ask Olvy" to the chat field without sending it', async () => {
    await clickOn(driver, await driver.findElement(inDrawer('Ask Olvy')));
    const prompt = `Tell me what you remember about "${Q3.label}"`;
    await until(
      "the question in the drawer's message field",
      () =>
        driver.executeScript(
          `return document.querySelector('form[aria-label="Send a message"] textarea')?.value === arguments[0] || null`,
          prompt,
        ),
      20_000,
    );
    assert.equal((await journal('conversations.sendMessage')).length, 0, 'nothing is sent');
  });

  it('keeps the memory when the cloud refuses the forget, and forgets it on the second try', async () => {
    await system.cloud('POST', '/fail-next', { operation: 'memory.forget' });
    await clickOn(driver, await driver.findElement(inDrawer('Forget')));
    await clickOn(driver, await driver.findElement(confirmForget));
    await until(
      'the refusal said',
      async () => ((await drawerText())?.includes("Couldn't forget that just now.") ? true : null),
      20_000,
    );
    assert.equal((await driver.findElements(q3Label)).length, 1, 'the label stays');
    assert.equal((await journal('memory.forget')).length, 1);

    await clickOn(driver, await driver.findElement(inDrawer('Try again')));
    await clickOn(driver, await driver.findElement(confirmForget));
    await until(
      'the label gone',
      async () => ((await driver.findElements(q3Label)).length === 0 ? true : null),
      20_000,
    );
    const forgets = await journal('memory.forget');
    assert.equal(forgets.length, 2);
    assert.deepEqual(
      forgets.map((entry) => [entry.method, entry.path, entry.status]),
      [
        ['DELETE', `/memory/${Q3.payloadId}`, 500],
        ['DELETE', `/memory/${Q3.payloadId}`, forgets[1].status],
      ],
    );
    assert.ok(forgets[1].status < 300, 'the second forget is taken');
    await until('the drawer closed', async () => ((await drawerText()) === null ? true : null), 20_000);
  });
});
