// A card dashboard as a new user meets it: the stand-in holds a dashboard the
// assistant filled with three cards; the user drags one by its grip to a free
// place (saved once, after a short pause, and still there after a reload),
// removes one, pops the dashboard out into its own window and deletes it from
// its settings. Screenshots go to build/screenshots/ for a person to look at.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { By, Key } from 'selenium-webdriver';
import { journalOf } from '../lib/cloud.mjs';
import {
  clickOn,
  clickUntil,
  dragAcross,
  installBridge,
  invoke,
  openPaletteAt,
  openView,
  saveScreenshotAfterPaint,
  signInThroughPage,
} from '../lib/page.mjs';
import { systemForSuite } from '../lib/suite.mjs';
import { until } from '../lib/system.mjs';

// The stand-in's seeded user and card dashboard (cloud-standin/README.md).
const ada = { email: 'ada@harbour.test', password: 'standin-ada-2030' };
const DASHBOARD = 'Harbour overview';
const METRICS = 'card-1765929600002';
const COMPANIONS = 'card-1765929600001';

describe('a card dashboard', { timeout: 300_000 }, () => {
  let driver;
  let dashboardId;
  const system = systemForSuite({ cloud: true, keyring: true }, { ready: (started) => void (driver = started.driver) });
  const journal = journalOf(system);
  const find = (locator, limitMs = 20_000) =>
    until(`${locator}`, async () => (await driver.findElements(locator))[0] ?? null, limitMs);
  const press = async (locator) => clickOn(driver, await find(locator));
  /** The cards on screen: id → the stored cell "x,y,w,h", once `count` cards show. */
  const cardsShown = (count) =>
    until(
      `${count} cards`,
      async () => {
        const cells = await driver.executeScript(
          `return Object.fromEntries([...document.querySelectorAll('[data-card]')].map((card) => [card.dataset.card, card.dataset.cell]))`,
        );
        return Object.keys(cells).length === count ? cells : null;
      },
      30_000,
    );
  const openDashboard = async () => {
    await openView(driver, DASHBOARD);
    return cardsShown(3);
  };

  it('shows the cards the assistant placed, each where it was put', async () => {
    await signInThroughPage(driver, ada);
    const cells = await openDashboard();
    assert.deepEqual(cells, {
      'card-1765929600000': '0,0,4,3',
      [COMPANIONS]: '4,0,4,3',
      [METRICS]: '0,3,4,3',
    });
    dashboardId = await driver.executeScript("return document.querySelector('[data-dashboard]').dataset.dashboard");
    await saveScreenshotAfterPaint(driver, 'card-dashboard');
  });

  it('moves a card dragged by its grip to a free place, saves it once, and keeps it after a reload', async () => {
    await journal.mark();
    // From the grip of System Metrics (column 0, row 3) to column 8, row 0, where nothing is. The
    // cards glide to the grid's width as the panels beside it open, and a busy machine can hold
    // the glide between frames: measured once they stand where the grid's own width puts them
    // (twelve columns with 12 px gaps inside 16 px of padding; rows 52 px apart).
    const { from, to } = await until(
      'the cards where the grid puts them',
      () =>
        driver.executeScript(
          `const grid = document.querySelector('[data-card-grid]');
           const step = (grid.clientWidth - 2 * 16 + 12) / 12;
           const box = (id) => document.querySelector('[data-card="' + id + '"]').getBoundingClientRect();
           const first = box('card-1765929600000');
           const placed = Math.abs(box('${COMPANIONS}').left - first.left - 4 * step) < 1 &&
             Math.abs(box('${METRICS}').top - first.top - 3 * 52) < 1;
           if (!placed) return null;
           const grip = document.querySelector('[data-card="${METRICS}"] [data-grip]').getBoundingClientRect();
           const from = { x: grip.left + grip.width / 2, y: grip.top + grip.height / 2 };
           return { from, to: { x: from.x + 8 * step, y: from.y - 3 * 52 } };`,
        ),
      20_000,
    );
    await dragAcross(driver, from, to);
    const [saved] = await journal.until('dashboards.updateCards');
    assert.equal(saved.status, 200);
    assert.equal(saved.path, `/dashboards/${dashboardId}/cards`);
    assert.deepEqual(
      saved.body.cards.map(({ id, x, y }) => [id, x, y]),
      [
        ['card-1765929600000', 0, 0],
        [COMPANIONS, 4, 0],
        [METRICS, 8, 0],
      ],
    );
    const entries = await journal.entries('dashboards.updateCards');
    assert.equal(entries.length, 1, 'one save for one drag');

    await driver.navigate().refresh();
    const cells = await openDashboard();
    assert.equal(cells[METRICS], '8,0,4,3');
  });

  it('removes a card by its "×" at once', async () => {
    await journal.mark();
    // The cards may still glide to the width of a panel that just opened: clicked until the card goes.
    const remove = By.css(`[data-card="${COMPANIONS}"] button[title="Remove card"]`);
    await clickUntil(driver, remove, 'the card removed', async () =>
      (await driver.findElements(By.css(`[data-card="${COMPANIONS}"]`))).length === 0 ? true : null,
    );
    const [saved] = await journal.until('dashboards.updateCards');
    assert.deepEqual(
      saved.body.cards.map((card) => card.id),
      ['card-1765929600000', METRICS],
    );
    await cardsShown(2);
  });

  it('shows the set-up and settings dialogs', async () => {
    await press(By.xpath('//button[normalize-space()="Edit Dashboard"]'));
    await find(By.css('[role="dialog"][aria-label="Set Up Dashboard"]'));
    await saveScreenshotAfterPaint(driver, 'card-dashboard-setup');
    await press(By.css('[role="dialog"][aria-label="Set Up Dashboard"] button[aria-label="Close"]'));
    await press(By.css('button[title="Dashboard settings"]'));
    await find(By.css('[role="dialog"][aria-label="Settings"]'));
    await saveScreenshotAfterPaint(driver, 'card-dashboard-settings');
    await press(By.css('[role="dialog"][aria-label="Settings"] button[aria-label="Close"]'));
  });

  it('shows the same cards in a window of its own', async () => {
    const main = await driver.getWindowHandle();
    const before = await driver.getAllWindowHandles();
    // As the top bar pops a panel out: a window labelled for the panel at its detached address.
    await installBridge(driver);
    const opened = await invoke(driver, 'plugin:webview|create_webview_window', {
      options: {
        label: `detached-dashboard-${dashboardId}`,
        url: `/detached/dashboard/${dashboardId}`,
        title: DASHBOARD,
        width: 900,
        height: 640,
        visible: true,
        focus: true,
      },
    });
    assert.ok(opened.ok, opened.error);
    const handle = await until(
      'the dashboard window',
      async () => (await driver.getAllWindowHandles()).find((each) => !before.includes(each)) ?? null,
      15_000,
    );
    await driver.switchTo().window(handle);
    try {
      assert.deepEqual(await cardsShown(2), { 'card-1765929600000': '0,0,4,3', [METRICS]: '8,0,4,3' });
      await saveScreenshotAfterPaint(driver, 'card-dashboard-detached');
    } finally {
      await driver.close();
      await driver.switchTo().window(main);
    }
  });

  it('deletes the dashboard from its settings, and the navigation no longer lists it', async () => {
    await journal.mark();
    await press(By.css('button[title="Dashboard settings"]'));
    await press(By.xpath('//*[@aria-label="Settings"]//button[normalize-space()="Delete Dashboard"]'));
    const confirm = By.css('[role="dialog"][aria-label="Delete this dashboard?"]');
    assert.match(await (await find(confirm)).getText(), /Harbour overview will be permanently deleted\. This cannot be undone\./);
    await press(By.xpath('//*[@aria-label="Delete this dashboard?"]//button[normalize-space()="Delete"]'));
    const [deleted] = await journal.until('dashboards.delete');
    assert.equal(deleted.path, `/dashboards/${dashboardId}`);
    const dialogs = By.css('[role="dialog"][aria-label="Settings"], [role="dialog"][aria-label="Delete this dashboard?"]');
    await until('both dialogs closed', async () => ((await driver.findElements(dialogs)).length === 0 ? true : null), 10_000);
    await until(
      'the navigation without the dashboard',
      async () => {
        await openPaletteAt(driver, 'view', 'Settings');
        const labels = await driver.executeScript(
          "return [...document.querySelectorAll('li[data-kind=\"view\"] [data-row-label]')].map((label) => label.textContent)",
        );
        await driver.actions().sendKeys(Key.ESCAPE).perform();
        return labels.includes(DASHBOARD) ? null : true;
      },
      20_000,
    );
  });
});
