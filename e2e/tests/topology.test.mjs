// The team board as a new user meets it in the real window against the cloud
// stand-in: opened through the shell's navigation event, grown by dragging "+", a card dragged into
// place that stays there after a reload, and a companion archived and brought
// back. The pointer is the window's own (WebDriver actions). A screenshot of
// the board goes to build/screenshots/ for a person to look at.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { By, Origin } from 'selenium-webdriver';
import { journalOf } from '../lib/cloud.mjs';
import { appOrigin, clickOn, clickUntil, navigateTo, saveScreenshot, signInThroughPage } from '../lib/page.mjs';
import { systemForSuite } from '../lib/suite.mjs';
import { sleep, until } from '../lib/system.mjs';

// The stand-in's seeded user (cloud-standin/README.md).
const user = { email: 'ada@harbour.test', password: 'standin-ada-2030' };
const voicePool = [
  'Nadia',
  'Olivia',
  'Loretta',
  'Lauren',
  'Kelsey',
  'Jessica',
  'Darlene',
  'Nate',
  'Shaun',
  'Ethan',
  'Blake',
  'Tyler',
  'Evan',
  'Jake',
  'Brian',
];

const cardSelector = (name) => `[data-card][aria-label=${JSON.stringify(name)}]`;
const cardBox = (name) =>
  `const card = document.querySelector(${JSON.stringify(cardSelector(name))});
   if (!card) return null;
   const box = card.getBoundingClientRect();
   return { left: box.left, top: box.top };`;

describe('the team board', { timeout: 300_000 }, () => {
  let driver;
  const system = systemForSuite({ cloud: true, keyring: true }, { ready: (started) => void (driver = started.driver) });
  const journal = journalOf(system);

  /** The centre of an element in page pixels, and the page zoom that turns them into the web view's own. */
  async function centreOf(element) {
    const { zoom, x, y } = await driver.executeScript(
      `const box = arguments[0].getBoundingClientRect();
       return { zoom: window.outerWidth / window.innerWidth, x: box.left + box.width / 2, y: box.top + box.height / 2 };`,
      element,
    );
    return { zoom, x, y };
  }

  /** Presses on the element, moves by (dx, dy) page pixels in a few steps, and lets go. */
  async function drag(element, dx, dy) {
    const { zoom, x, y } = await centreOf(element);
    const at = (fx, fy) => ({ origin: Origin.VIEWPORT, x: Math.round(fx * zoom), y: Math.round(fy * zoom) });
    let actions = driver.actions().move(at(x, y)).press();
    for (const step of [0.1, 0.3, 0.6, 0.9, 1])
      actions = actions.move({ ...at(x + dx * step, y + dy * step), duration: 40 });
    await actions.release().perform();
  }

  async function openBoard() {
    await navigateTo(driver, 'dashboard', By.css('[data-card]'));
    await until('the board with the seeded team', async () => {
      const names = await driver.executeScript(
        "return [...document.querySelectorAll('[data-card]')].map((c) => c.getAttribute('aria-label'))",
      );
      return ['Olvy', 'Juno', 'Scout', 'Pax'].every((name) => names.includes(name)) ? true : null;
    }, 20_000);
  }

  /** A new member is selected, so its configuration dialog opens over the board: closed as a user would. */
  async function closeConfigDialog(name) {
    const close = By.css(`[role="dialog"][aria-label=${JSON.stringify(name)}] button[aria-label="Close"]`);
    await clickUntil(driver, close, `the dialog of ${name} closed`, async () =>
      (await driver.findElements(By.css('[data-config-dialog]'))).length === 0 ? true : null,
    );
  }

  const card = (name) => driver.findElement(By.css(cardSelector(name)));
  const hasCard = (name) =>
    driver.executeScript(`return !!document.querySelector(${JSON.stringify(cardSelector(name))})`);

  it('opens with the seeded team and its links', async () => {
    await signInThroughPage(driver, user);
    await openBoard();
    const links = await driver.executeScript(
      "return [...document.querySelectorAll('[data-link]')].map((l) => l.getAttribute('data-link')).sort()",
    );
    const juno = '3f6c1a52-8d2e-4b7a-9c11-5e0d4f7a2b01';
    const pax = '9b2e7d14-6a3f-4e88-b5c2-1d9f0e3a7c02';
    const scout = 'c4a8e2f6-0b1d-4f3a-8e7c-6a5b9d2e1f03';
    assert.deepEqual(links, [`${juno}:${scout}`, `olvy:${juno}`, `olvy:${pax}`].sort());
    assert.match(await driver.executeScript('return arguments[0].textContent', await card('Juno')), /1 bot/);
    // Let the hover and the first paint settle before the picture.
    await driver.actions().move({ origin: Origin.VIEWPORT, x: 5, y: 5 }).perform();
    await sleep(400);
    await saveScreenshot(driver, 'topology-board');
  });

  it('drags "+" from the lead to make a companion, and "+" from it to make a bot of its colour', async () => {
    await drag(await driver.findElement(By.css('[aria-label="Drag to add a companion"]')), 420, 210);
    const [made] = await until(
      'the new companion',
      async () => {
        const entries = await journal.entries('helpers.add');
        return entries.length === 1 && entries[0].status === 201 ? entries : null;
      },
      10_000,
    );
    assert.match(made.body.name, /^Companion \d{1,4}$/);
    assert.equal(made.body.color, '#e23670');
    assert.equal(made.body.agent_type, 'companion');
    assert.equal(made.body.role, 'custom');
    assert.ok(voicePool.includes(made.body.voice_id), `a pool voice: ${made.body.voice_id}`);
    const name = made.body.name;
    await until('the new card', async () => ((await hasCard(name)) ? true : null), 10_000);
    await closeConfigDialog(name);

    await drag(
      await driver.findElement(By.css(`[aria-label=${JSON.stringify(`Drag to add a bot to ${name}`)}]`)),
      60,
      200,
    );
    const bot = await until(
      'the new bot',
      async () => {
        const entries = await journal.entries('helpers.add');
        return entries.length === 2 && entries[1].status === 201 ? entries[1] : null;
      },
      10_000,
    );
    assert.match(bot.body.name, /^Bot \d{1,4}$/);
    assert.equal(bot.body.agent_type, 'bot');
    assert.equal(bot.body.color, '#e23670');
    assert.equal('voice_id' in bot.body, false);
    await until('the bot card', async () => ((await hasCard(bot.body.name)) ? true : null), 10_000);
    await closeConfigDialog(bot.body.name);
  });

  it("keeps Pax's card where it was dropped across a reload", async () => {
    const before = await driver.executeScript(cardBox('Pax'));
    await drag(await card('Pax'), 130, 170);
    const dropped = await until(
      'Pax moved',
      async () => {
        const box = await driver.executeScript(cardBox('Pax'));
        return box && Math.abs(box.top - before.top) > 100 ? box : null;
      },
      5_000,
    );
    assert.ok(Math.abs(dropped.left - before.left - 130) <= 2, `moved across: ${before.left} → ${dropped.left}`);
    assert.ok(Math.abs(dropped.top - before.top - 170) <= 2, `moved down: ${before.top} → ${dropped.top}`);

    await driver.navigate().refresh();
    await until('the signed-in page again', async () => (await driver.getCurrentUrl()) === `${appOrigin}/`, 20_000);
    await openBoard();
    const after = await driver.executeScript(cardBox('Pax'));
    assert.ok(
      Math.abs(after.left - dropped.left) <= 1 && Math.abs(after.top - dropped.top) <= 1,
      JSON.stringify({ dropped, after }),
    );
  });

  it('archives Pax, finds it under "Archived" and restores it to the board', async () => {
    await clickOn(driver, await driver.findElement(By.css('[aria-label="Archive Pax"]')));
    const dialog = await until(
      'the confirmation',
      () => driver.findElement(By.css('[role="dialog"][aria-labelledby="topology-archive-heading"]')).catch(() => null),
      5_000,
    );
    assert.match(
      await dialog.getText(),
      /Pax will be removed from your configuration but can be restored from the Archived panel\./,
    );
    await clickOn(driver, await dialog.findElement(By.xpath('.//button[normalize-space()="Archive"]')));
    await until('Pax off the board', async () => ((await hasCard('Pax')) ? null : true), 10_000);

    await clickOn(driver, await driver.findElement(By.xpath('//button[normalize-space()="Archived"]')));
    const restore = await until(
      'Pax under Archived',
      () => driver.findElement(By.css('[aria-label="Restore Pax"]')).catch(() => null),
      10_000,
    );
    await sleep(400);
    await saveScreenshot(driver, 'topology-archived');
    await clickOn(driver, restore);
    await until('Pax back on the board', async () => ((await hasCard('Pax')) ? true : null), 10_000);
    const operations = (await journal.entries('helpers.restore')).map((e) => e.status);
    assert.deepEqual(operations, [200]);
  });

  it('pans with a drag on the background, and a click there lets go of the selection', async () => {
    await clickOn(driver, await card('Juno'));
    await until(
      'Juno selected',
      async () =>
        (await driver.executeScript("return sessionStorage.getItem('olvy_config_selected_node')")) ? true : null,
      5_000,
    );
    const before = await driver.executeScript(cardBox('Juno'));
    const board = await driver.findElement(By.css('[aria-label="Companion topology"]'));
    const { zoom } = await centreOf(board);
    const empty = { origin: Origin.VIEWPORT, x: Math.round(40 * zoom), y: Math.round(520 * zoom) };
    let actions = driver.actions().move(empty).press();
    for (const step of [20, 60, 100])
      actions = actions.move({
        ...empty,
        x: empty.x + Math.round(step * zoom),
        y: empty.y - Math.round((step / 2) * zoom),
        duration: 40,
      });
    await actions.release().perform();
    const after = await driver.executeScript(cardBox('Juno'));
    assert.ok(
      Math.abs(after.left - before.left - 100) <= 2 && Math.abs(after.top - before.top + 50) <= 2,
      JSON.stringify({ before, after }),
    );
    assert.notEqual(await driver.executeScript("return sessionStorage.getItem('olvy_config_selected_node')"), null);

    await driver.actions().move(empty).click().perform();
    await until(
      'no selection',
      async () =>
        (await driver.executeScript("return sessionStorage.getItem('olvy_config_selected_node')")) === null
          ? true
          : null,
      5_000,
    );
  });
});
