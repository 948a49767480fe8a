// The world as a new user meets it in the real window against the cloud
// stand-in: the stage's canvas drawing the companions, the switcher starting
// at Olvy and moved by its buttons, keys and dots, the shop in front of the
// marketplace, a worker orb growing when the cloud says a bot started, the
// space bar for voice only outside the chat's field, and the 2D orb with the
// notice when 3D is forced off, gone for good after "Got it". Checks that are
// not about 3D run with it off. The screenshots go to build/screenshots/.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { By, Key } from 'selenium-webdriver';
import { journalOf } from '../lib/cloud.mjs';
import { decodePng } from '../lib/png.mjs';
import { appOrigin, clickOn, navigateTo, saveScreenshot, signInThroughPage } from '../lib/page.mjs';
import { systemForSuite } from '../lib/suite.mjs';
import { until, untilHolds } from '../lib/system.mjs';

// The stand-in's seeded user (cloud-standin/README.md).
const user = { email: 'ada@harbour.test', password: 'standin-ada-2030' };

// What the switcher shows: the caption in view, the selected dot, every dot's name; and the stage under it.
const switcherNow = `
  const switcher = document.querySelector('[data-world-switcher]');
  const stage = document.querySelector('[data-swarm-stage]');
  if (!switcher || !stage) return null;
  const caption = switcher.querySelector('.focus-caption-in');
  const dots = [...switcher.querySelectorAll('[role="tablist"][aria-label="Places in your world"] [role="tab"]')];
  return {
    label: caption ? caption.children[0].textContent : null,
    subtitle: caption ? caption.children[1].textContent : null,
    selected: dots.findIndex((dot) => dot.getAttribute('aria-selected') === 'true'),
    dots: dots.map((dot) => dot.getAttribute('aria-label')),
    notice: !!stage.querySelector('[role="alertdialog"][aria-label^="The 3D world is off — "]'),
    standIn: !!stage.querySelector('[data-world-stand-in] [data-orb-stand-in]'),
    stageCanvases: stage.querySelectorAll('[data-stage-canvas] canvas').length,
    canvases: stage.querySelectorAll('canvas').length,
    // The new caption fades in after a short delay.
    settled: !!caption && getComputedStyle(caption).opacity === '1',
  };`;

const pillText = `return document.querySelector('[data-walkthrough="voice-pill"]')?.textContent.trim() ?? null;`;

describe('the world', { timeout: 420_000 }, () => {
  let driver;
  const system = systemForSuite(
    { cloud: true, keyring: true, webgl: true },
    { ready: (started) => void (driver = started.driver) },
  );

  const switcher = () => driver.executeScript(switcherNow);

  async function click(element) {
    await clickOn(driver, element);
  }

  /** The switcher once `check` holds for it. */
  const switcherWhen = (what, check, limitMs = 20_000) => untilHolds(what, switcher, check, limitMs);

  /** The label a dot brings forward: "Bring Brain forward" → "Brain". */
  const nameOf = (dot) => dot.replace(/^Bring /, '').replace(/ forward$/, '');

  it('draws the stage in one canvas with Olvy brought forward after sign-in', async () => {
    await signInThroughPage(driver, user);
    // The team arrives from the cloud and rebuilds the roster: the lead first, then Brain and Marketplace.
    const now = await switcherWhen('the team in the switcher', (s) => s.dots.length >= 4 && s.label !== null, 30_000);
    assert.equal(now.notice, false);
    assert.equal(now.standIn, false);
    assert.equal(now.stageCanvases, 1);
    assert.deepEqual(now.dots.slice(0, 3), ['Bring Olvy forward', 'Bring Brain forward', 'Bring Marketplace forward']);
    assert.equal(now.selected, 0);
    assert.equal(now.label, 'Olvy');

    // The stage draws a few frames a second under software WebGL: waited for until its pixels differ.
    const shot = await until(
      'the stage drawn',
      async () => {
        const base64 = await driver.takeScreenshot();
        const image = decodePng(base64);
        const colours = new Set();
        for (let y = Math.floor(image.height * 0.2); y < image.height * 0.8; y += 17) {
          for (let x = Math.floor(image.width * 0.3); x < image.width * 0.7; x += 17) {
            const at = (y * image.width + x) * image.channels;
            colours.add(`${image.data[at]},${image.data[at + 1]},${image.data[at + 2]}`);
          }
        }
        return colours.size > 20 ? base64 : null;
      },
      60_000,
    );
    assert.ok(shot);
    await saveScreenshot(driver, 'world-stage');
  });

  it('grows a worker orb when the cloud says a bot started under Olvy', async () => {
    const pushed = await system.cloud('POST', '/streams/push', {
      event: 'bot_spawned',
      data: { parent_companion_id: 'olvy', bot_id: 'e2e-worker-1', worker: true },
    });
    assert.ok(pushed.delivered >= 1);
    const workers = await until(
      'the worker orb',
      () =>
        driver.executeScript(
          "const ids = document.querySelector('[data-swarm-stage]')?.dataset.workerOrbs ?? ''; return ids.includes('e2e-worker-1') ? ids : null",
        ),
      30_000,
    );
    assert.match(workers, /olvy-e2e-worker-1/);
  });

  it('moves one occupant on with "Switch right" and with the Right key, to Brain by its dot, and home with Home', async () => {
    await driver.get(`${appOrigin}/?webgl=off`);
    const { dots } = await switcherWhen('the team in the switcher', (s) => s.dots.length >= 4 && s.label !== null);
    const right = await driver.findElement(By.css('[data-world-switcher] button[aria-label="Switch right"]'));
    await click(right);
    let now = await switcherWhen('the second occupant', (s) => s.selected === 1);
    assert.equal(now.label, nameOf(dots[1]));

    await driver.actions().sendKeys(Key.ARROW_RIGHT).perform();
    now = await switcherWhen('the third occupant', (s) => s.selected === 2);
    assert.equal(now.label, nameOf(dots[2]));
    await switcherWhen('the caption in place', (s) => s.settled);

    await click(await driver.findElement(By.css('[data-world-switcher] [role="tab"][aria-label="Bring Brain forward"]')));
    now = await switcherWhen('Brain in front', (s) => s.label === 'Brain');
    assert.equal(now.subtitle, 'Her memory · everything she keeps for you');
    assert.equal(now.selected, 1);

    await driver.actions().sendKeys(Key.HOME).perform();
    now = await switcherWhen('the first occupant again', (s) => s.selected === 0);
    assert.equal(now.label, nameOf(dots[0]));
  });

  it('shows the shop in front of the marketplace, asking the cloud nothing for it', async () => {
    const sinceStart = journalOf(system);
    await sinceStart.mark();
    // The shop stays while it leaves; the last check's visit must be over, or it would be taken for this one.
    await until(
      'the earlier shop gone',
      async () => ((await driver.findElements(By.css('[data-shop-panel]'))).length === 0 ? true : null),
      20_000,
    );
    await navigateTo(driver, 'marketplace', By.css('[data-shop-panel]'));
    const text = await until(
      "the shop's words",
      () => driver.executeScript("return document.querySelector('[data-shop-panel]')?.textContent || null"),
      10_000,
    );
    assert.match(text, /^The shop/);
    assert.match(text, /What Olvy can become\./);
    assert.match(
      text,
      /Opening soon — abilities, services, cosmetics and personalities, on shelves she grows from\. Everything here will add to what she can already do\./,
    );
    const chips = await driver.executeScript(
      "return [...document.querySelectorAll('[data-shop-panel] ul[aria-label=\"What the shop will hold\"] li')].map((li) => li.textContent)",
    );
    assert.deepEqual(chips, ['Abilities', 'Services', 'Cosmetics', 'Personalities']);
    const now = await switcherWhen('the marketplace in front', (s) => s.label === 'Marketplace');
    assert.equal(now.subtitle, 'The shop · what Olvy can become');
    // The page asks the cloud for other things meanwhile; nothing it asks is the shop's.
    const after = await sinceStart.entries();
    assert.deepEqual(
      after.filter((entry) => /shop|market/i.test(`${entry.operation} ${entry.path}`)),
      [],
    );
    await saveScreenshot(driver, 'world-shop');
    await driver.actions().sendKeys(Key.HOME).perform();
    await switcherWhen('the first occupant again', (s) => s.selected === 0);
  });

  it('leaves the space bar to the chat field, and wakes voice with it on the page', async () => {
    const field = await driver.findElement(By.css('form[aria-label="Send a message"] textarea[name="message"]'));
    await click(field);
    await driver.actions().sendKeys('a b').perform();
    assert.equal(await field.getAttribute('value'), 'a b');
    assert.equal(await driver.executeScript(pillText), 'Spacebar for voice');

    // A click on the top bar's brand leaves no control focused: the key goes to the page.
    const brand = await driver.findElement(By.css('[data-brand]'));
    await click(brand);
    assert.equal(await driver.executeScript('return document.activeElement === document.body'), true);
    await driver.actions().sendKeys(Key.SPACE).perform();
    await until(
      'voice connecting',
      async () => ((await driver.executeScript(pillText)) === 'Connecting' ? true : null),
      10_000,
    );
    assert.equal(await field.getAttribute('value'), 'a b');
  });

  it('shows the 2D orb and says the 3D world is off when it is forced off, until "Got it"', async () => {
    await driver.get(`${appOrigin}/?webgl=off`);
    const now = await switcherWhen('the notice', (s) => s.notice);
    assert.equal(now.label !== null, true);
    assert.equal(now.standIn, true);
    assert.equal(now.canvases, 0);
    const notice = await driver.findElement(
      By.css('[data-swarm-stage] [role="alertdialog"][aria-label^="The 3D world is off — "]'),
    );
    const text = await driver.executeScript('return arguments[0].textContent', notice);
    assert.match(text, /^The 3D world is off/);
    assert.match(
      text,
      /can't draw the 3D world, so you're seeing a simpler view\. Chat, voice and everything else work as usual\./,
    );
    await saveScreenshot(driver, 'world-notice');

    await click(await notice.findElement(By.xpath('.//button[normalize-space()="Got it"]')));
    await switcherWhen('the notice gone', (s) => !s.notice);

    await driver.get(`${appOrigin}/?webgl=off`);
    await until(
      'the page loaded again',
      async () => (await driver.executeScript('return document.readyState')) === 'complete',
      10_000,
    );
    const again = await switcherWhen('the switcher after the reload', (s) => s.label !== null && s.dots.length >= 4);
    assert.equal(again.notice, false);
  });
});
