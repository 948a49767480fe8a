// A worker's work order as a new user meets it in the real window with the 3D
// world on: the cloud starts a worker under Olvy, a click on its orb opens the
// card with what the worker was told, Escape closes it, and once the work
// order says "done" the card stops asking the cloud for it. The screenshot
// goes to build/screenshots/ for a person to look at.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { By, Key, Origin } from 'selenium-webdriver';
import { saveScreenshotAfterPaint, signInThroughPage } from '../lib/page.mjs';
import { journalOf, untilChatStreamOpen } from '../lib/cloud.mjs';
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
  const system = systemForSuite(
    { cloud: true, keyring: true, webgl: true },
    { ready: (started) => void (driver = started.driver) },
  );
  const setOrder = (state) =>
    system.cloud('PUT', `/workers/${WORKER}/work-order?email=${encodeURIComponent(user.email)}`, order(state));
  const asked = async () => (await journalOf(system).entries('workers.workOrder')).length;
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

  /**
   * Watches the page frame by frame and holds the world (e2e/README.md) at the first frame where a
   * click at the orb's point reaches it: on the world, with no panel over it, and in front of Olvy,
   * whose own orb takes a click on a worker behind it. A world already held is held again only if
   * the orb is still in reach, and "held" is answered anew after that.
   */
  const holdWithOrbInReach = () =>
    driver.executeScript(
      `const [orb] = arguments;
       const stage = document.querySelector('[data-swarm-stage]');
       if (stage.hasAttribute('data-hold-motion')) stage.setAttribute('data-hold-motion', '');
       const watch = () => {
         const point = JSON.parse(stage.dataset.workerOrbPoints ?? '{}')[orb];
         const onWorld = point && document.elementFromPoint(point[0], point[1])?.closest('[data-stage-canvas]');
         if (point?.[2] && onWorld) return stage.setAttribute('data-hold-motion', '');
         stage.removeAttribute('data-hold-motion');
         if (stage.isConnected) requestAnimationFrame(watch);
       };
       requestAnimationFrame(watch);`,
      ORB,
    );
  const held = () =>
    driver.executeScript(
      `return document.querySelector('[data-swarm-stage]').getAttribute('data-hold-motion') === 'held' || null`,
    );
  const letGo = () =>
    driver.executeScript(`document.querySelector('[data-swarm-stage]')?.removeAttribute('data-hold-motion')`);

  /**
   * Clicks the worker's orb while the world is held with it in reach, and keeps the world held, so
   * the orb is still in reach for the next opening. A click on an orb still growing out of Olvy goes
   * to Olvy, so then the world moves on and the click is made again.
   */
  const openCardAtOrb = () =>
    until(
      'the card opened from the orb',
      async () => {
        if ((await openedWorker()) === WORKER) return true;
        await holdWithOrbInReach();
        await until('the world held with the orb in reach', held, 60_000);
        // The point is in the page's CSS pixels; the pointer lands in the zoomed window's own.
        const [x, y] = await orbPoint();
        const zoom = await driver.executeScript('return window.outerWidth / window.innerWidth');
        await driver
          .actions()
          .move({ origin: Origin.VIEWPORT, x: Math.round(x * zoom), y: Math.round(y * zoom) })
          .click()
          .perform();
        if ((await openedWorker()) === WORKER) return true;
        await letGo();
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
    await letGo();
  });
});
