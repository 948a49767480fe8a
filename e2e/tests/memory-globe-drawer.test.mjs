// Exploring the memory globe in the real window, 3D on, against the stand-in's
// seeded graph: the wheel's zoom within its limits and back with "Reset view",
// a label opening the drawer "What she remembers" with the node's detail read
// from the cloud, "Ask Olvy" filling the chat's field without sending, and
// forgetting a memory (refused once, then done). Every step waits for what
// the page shows, never for frames or time.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { By } from 'selenium-webdriver';
import { journalOf } from '../lib/cloud.mjs';
import { clickOn, clickUntil, saveScreenshotAfterPaint, signInThroughPage } from '../lib/page.mjs';
import { systemForSuite } from '../lib/suite.mjs';
import { until } from '../lib/system.mjs';

// The stand-in's seeded user (cloud-standin/README.md).
const ada = { email: 'ada@harbour.test', password: 'standin-ada-2030' };
const Q3 = { id: 'm-q3', payloadId: 'mem-q3', label: 'Q3 plan' };

const q3Label = By.css(`[data-globe-labels] button[aria-label="Open ${Q3.label}"]`);
const inDrawer = (text) => By.xpath(`//*[@aria-label="What she remembers"]//button[normalize-space()="${text}"]`);
const confirmForget = By.xpath(
  '//*[@aria-label="What she remembers"]//*[@role="group"]//button[normalize-space()="Forget"]',
);

describe('exploring the memory globe', { timeout: 400_000 }, () => {
  let driver;
  const system = systemForSuite(
    { cloud: true, keyring: true, webgl: true },
    { ready: (started) => void (driver = started.driver) },
  );
  const journal = journalOf(system);

  const readout = () =>
    driver.executeScript(`return document.querySelector('[data-zoom-readout]')?.textContent ?? null`);
  const readoutIs = (text) =>
    until(`the zoom readout at ${text}`, async () => ((await readout()) === text ? true : null), 60_000);
  // The text as laid out, whether or not the drawer's slide in has finished.
  const drawerText = () =>
    driver.executeScript(
      `return document.querySelector('[role="dialog"][aria-label="What she remembers"]')?.textContent ?? null`,
    );

  /**
   * `steps` wheel notches of `deltaY` pixels each on the globe's area. They are dispatched by the
   * page: this driver's wheel actions reach the page as one event however many notches are sent.
   */
  const wheel = (steps, deltaY) =>
    driver.executeScript(
      `const area = document.querySelector('[data-globe-area]');
       const box = area.getBoundingClientRect();
       const at = { clientX: box.left + box.width / 2, clientY: box.top + box.height / 2 };
       for (let i = 0; i < arguments[0]; i += 1) {
         area.dispatchEvent(new WheelEvent('wheel', { ...at, deltaY: arguments[1], bubbles: true, cancelable: true }));
       }`,
      steps,
      deltaY,
    );

  it('zooms by the wheel no further than 50 % and 450 %, and "Reset view" brings back 100 %', async () => {
    await signInThroughPage(driver, ada);
    const dot = By.css('[data-world-switcher] [role="tab"][aria-label="Bring Brain forward"]');
    // The globe's code and its software-drawn scene load first: long on 2 busy cores.
    await clickUntil(
      driver,
      dot,
      'the globe with its input area',
      async () =>
        (await driver.findElements(By.css('[data-brain-layer] [data-globe-area]'))).length > 0 ? true : null,
      60_000,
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
    await driver.executeScript(
      `window.__wheels = 0; addEventListener('wheel', () => { window.__wheels += 1; }, { capture: true });`,
    );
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
    await journal.mark();
    // Still, so the label stays where it is clicked: no turning on its own, the flight home ended.
    const motion = By.xpath('//*[@aria-label="Brain view controls"]//button[normalize-space()="Motion"]');
    await clickOn(driver, await driver.findElement(motion));
    await until(
      'the label of Q3 plan shown and still over two frames',
      () =>
        driver.executeAsyncScript(
          `const done = arguments[arguments.length - 1];
           const label = document.querySelector(arguments[0]);
           const place = () => label && getComputedStyle(label).visibility === 'visible' ? label.style.transform : null;
           const before = place();
           requestAnimationFrame(() => requestAnimationFrame(() => done(before !== null && before === place() || null)));`,
          `[data-globe-labels] button[aria-label="Open ${Q3.label}"]`,
        ),
      90_000,
    );
    // One click: the camera flies to the node at once, and a second click would land elsewhere.
    await clickOn(driver, await driver.findElement(q3Label));
    await until('the drawer of Q3 plan', async () => ((await drawerText())?.includes(Q3.label) ? true : null), 30_000);
    const text = await drawerText();
    for (const part of ['Memories · Memory', 'connections', 'Healthy: linked and current', 'Connections', 'Forget']) {
      assert.ok(text.includes(part), `the drawer shows "${part}"`);
    }
    await journal.until('memoryGraph.node');
    const reads = await journal.entries('memoryGraph.node');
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
    assert.equal((await journal.entries('conversations.sendMessage')).length, 0, 'nothing is sent');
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
    assert.equal((await journal.entries('memory.forget')).length, 1);

    await clickOn(driver, await driver.findElement(inDrawer('Try again')));
    await clickOn(driver, await driver.findElement(confirmForget));
    await until(
      'the label gone',
      async () => ((await driver.findElements(q3Label)).length === 0 ? true : null),
      20_000,
    );
    const forgets = await journal.entries('memory.forget');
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
