// A worker's work order as a new user meets it in the real window with the 3D
// world on: the cloud starts a worker under Olvy, a click on its orb opens the
// card with what the worker was told, Escape closes it, and once the work
// order says "done" the card stops asking the cloud for it. The screenshot
// goes to build/screenshots/ for a person to look at.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { By, Key, Origin } from 'selenium-webdriver';
import { saveScreenshotAfterPaint, signInThroughPage } from '../lib/page.mjs';
import { untilChatStreamOpen } from '../lib/cloud.mjs';
import { systemForSuite } from '../lib/suite.mjs';
import { until } from '../lib/system.mjs';

// The stand-in's seeded user (cloud-standin/README.md).
const user = { email: 'ada@harbour.test', password: 'standin-ada-2030' };
const WORKER = 'e2e-worker-7';
const ORB = `olvy-${WORKER}`;

const order = (state) => ({
  state,
  told: { task: 'Draft the harbour memo', instructions: 'Keep it to one page.', rules: [], skills: [] },
  allowed: { tools_mode: 'selected', always_ask: true, budget_credits: 40, integrations: ['Gmail'] },
  used: { tools: [{ name: 'web_search', count: 2 }], credits: 1.5 },
  result: state === 'done' ? { summary: 'The memo is in your drafts.', error: '', needs_olvy: '' } : {},
});

const card = By.css('[role="dialog"][aria-label="Help\'s work order"]');

describe('the work-order card', { timeout: 300_000 }, () => {
  let driver;
  const system = systemForSuite({ cloud: true, keyring: true }, { ready: (started) => void (driver = started.driver) });
  const setOrder = (state) =>
    system.cloud('PUT', `/workers/${WORKER}/work-order?email=${encodeURIComponent(user.email)}`, order(state));
  const asked = async () => (await system.cloud('GET', '/journal?operation=workers.workOrder')).entries.length;
  const cardText = async () => {
    const [found] = await driver.findElements(card);
    return found ? driver.executeScript('return arguments[0].textContent', found) : null;
  };

  /** The orb's point on the page, as the stage writes it (e2e/README.md). */
  const orbPoint = () =>
    driver.executeScript(
      `const points = document.querySelector('[data-swarm-stage]')?.dataset.workerOrbPoints;
       return points ? (JSON.parse(points)[arguments[0]] ?? null) : null;`,
      ORB,
    );

  /** The worker whose card the click opened, as the world's store holds it (e2e/README.md). */
  const openedWorker = () => driver.executeScript('return window.__swarmStore.getState().workOrderWorkerId');

  /** Runs `act` with the world held still (e2e/README.md), so the orb stays at the point the page gives. */
  const holdingTheWorld = async (act) => {
    const hold = (on) =>
      driver.executeScript(
        `const stage = document.querySelector('[data-swarm-stage]');
         if (arguments[0]) stage.setAttribute('data-hold-motion', '');
         else stage?.removeAttribute('data-hold-motion');`,
        on,
      );
    await hold(true);
    try {
      await until(
        'the world held',
        () =>
          driver.executeScript(
            `return document.querySelector('[data-swarm-stage]').getAttribute('data-hold-motion') === 'held' || null`,
          ),
        20_000,
      );
      return await act();
    } finally {
      await hold(false);
    }
  };

  /**
   * Clicks the worker's orb while the world is held. Behind Olvy the orb is out of reach (Olvy's
   * own orb takes the click), so after a miss the world turns on until the orb has moved, and the
   * click is made again.
   */
  const openCardAtOrb = () =>
    until(
      'the card opened from the orb',
      async () => {
        if ((await openedWorker()) === WORKER) return true;
        const missedAt = await holdingTheWorld(async () => {
          const point = await orbPoint();
          await driver.actions().move({ origin: Origin.VIEWPORT, x: point[0], y: point[1] }).click().perform();
          return (await openedWorker()) === WORKER ? null : point;
        });
        if (!missedAt) return true;
        await until(
          'the orb turned on',
          async () => {
            const point = await orbPoint();
            return point && (point[0] !== missedAt[0] || point[1] !== missedAt[1]) ? true : null;
          },
          30_000,
        );
        return null;
      },
      120_000,
    );

  it('opens from a click on the worker’s orb, with what the worker was told', async () => {
    await setOrder('working');
    await signInThroughPage(driver, user);
    await until(
      'the team on the stage',
      async () => (await driver.findElements(By.css('[data-world-switcher] [role="tab"]'))).length >= 4 || null,
      30_000,
    );
    await untilChatStreamOpen(system);
    const pushed = await system.cloud('POST', '/streams/push', {
      event: 'bot_spawned',
      data: { parent_companion_id: 'olvy', bot_id: WORKER, worker: true },
    });
    assert.ok(pushed.delivered >= 1);
    await until('the orb on the screen', orbPoint, 60_000);

    await openCardAtOrb();
    await until(
      'the work order read',
      async () => ((await cardText())?.includes('Draft the harbour memo') ? true : null),
      20_000,
    );
    const shown = await cardText();
    for (const words of [
      'Working',
      'Told',
      'Keep it to one page.',
      'Allowed',
      'Selected apps',
      'Always asks first',
      'Budget 40 credits',
      'Gmail',
      'Used',
      'web_search×2',
      '1.50 credits so far',
    ]) {
      assert.ok(shown.includes(words), `the card shows "${words}": ${shown}`);
    }
    await saveScreenshotAfterPaint(driver, 'work-order-card');

    await driver.actions().sendKeys(Key.ESCAPE).perform();
    await until('the card closed', async () => ((await driver.findElements(card)).length === 0 ? true : null), 10_000);
  });

  it('reads the work order again while working, and shows "Done" and the result once it is done', async () => {
    await openCardAtOrb();
    // Working: the card asks again after each answer.
    const before = await asked();
    await until('another read while working', async () => ((await asked()) > before ? true : null), 30_000);

    await setOrder('done');
    await until('"Done" on the card', async () => ((await cardText())?.includes('Done') ? true : null), 30_000);
    assert.ok((await cardText()).includes('The memo is in your drafts.'));
    // That reads stop once the order is done is the card's unit test, on the test clock.
    await driver.actions().sendKeys(Key.ESCAPE).perform();
  });
});
