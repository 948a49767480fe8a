// The world's section as a new user meets it in the real window against the
// cloud stand-in: no notice while the 3D world can draw, the switcher moved by
// its buttons, keys and dots, the space bar for voice only outside the chat's
// field, and the notice when 3D is forced off, gone for good after "Got it".
// The screenshots go to build/screenshots/ for a person to look at.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { By, Key } from 'selenium-webdriver';
import { appOrigin, clickOn, saveScreenshot, signInThroughPage } from '../lib/page.mjs';
import { systemForSuite } from '../lib/suite.mjs';
import { until } from '../lib/system.mjs';

// The stand-in's seeded user (cloud-standin/README.md).
const user = { email: 'ada@harbour.test', password: 'standin-ada-2030' };

// What the switcher shows: the caption in view, the selected dot, every dot's name.
const switcherNow = `
  const box = document.querySelector('[data-world-box]');
  if (!box) return null;
  const caption = box.querySelector('.focus-caption-in');
  const dots = [...box.querySelectorAll('[role="tablist"][aria-label="Places in your world"] [role="tab"]')];
  return {
    label: caption ? caption.children[0].textContent : null,
    subtitle: caption ? caption.children[1].textContent : null,
    selected: dots.findIndex((dot) => dot.getAttribute('aria-selected') === 'true'),
    dots: dots.map((dot) => dot.getAttribute('aria-label')),
    notice: !!box.querySelector('[role="alertdialog"][aria-label^="The 3D world is off — "]'),
    // The new caption fades in after a short delay.
    settled: !!caption && getComputedStyle(caption).opacity === '1',
  };`;

const pillText = `return document.querySelector('[data-walkthrough="voice-pill"]')?.textContent.trim() ?? null;`;

describe('the world section', { timeout: 300_000 }, () => {
  let driver;
  systemForSuite({ cloud: true, keyring: true }, { ready: (started) => void (driver = started.driver) });

  const switcher = () => driver.executeScript(switcherNow);
  const centre = (element) => driver.executeScript("arguments[0].scrollIntoView({ block: 'center' })", element);
  const boxOf = (element) =>
    driver.executeScript(
      'const b = arguments[0].getBoundingClientRect(); return [b.left, b.top, b.width, b.height].map(Math.round).join()',
      element,
    );

  /**
   * Centres an element and waits until it stops moving: the page's sections
   * grow as their data arrives, and a click aimed before that lands elsewhere.
   */
  async function steady(element) {
    let last = null;
    await until(
      'the page at rest',
      async () => {
        await centre(element);
        await driver.sleep(250);
        const now = await boxOf(element);
        const still = now === last;
        last = now;
        return still || null;
      },
      10_000,
    );
  }

  async function click(element) {
    await steady(element);
    await clickOn(driver, element);
  }

  /** The switcher once `check` holds for it. */
  const switcherWhen = (what, check) =>
    until(
      what,
      async () => {
        const now = await switcher();
        return now && check(now) ? now : null;
      },
      10_000,
    );

  /** The label a dot brings forward: "Bring Brain forward" → "Brain". */
  const nameOf = (dot) => dot.replace(/^Bring /, '').replace(/ forward$/, '');

  it('shows the switcher and no notice once signed in', async () => {
    await signInThroughPage(driver, user);
    // The team arrives from the cloud and rebuilds the roster; Brain and Marketplace follow the first companion.
    const now = await switcherWhen('the team in the switcher', (s) => s.dots.length >= 4 && s.label !== null);
    assert.equal(now.notice, false);
    assert.equal(now.selected, 0);
    assert.deepEqual(now.dots.slice(1, 3), ['Bring Brain forward', 'Bring Marketplace forward']);
    assert.equal(now.label, nameOf(now.dots[0]));
  });

  it('moves one occupant on with "Switch right" and with the Right key, to Brain by its dot, and home with Home', async () => {
    const { dots } = await switcher();
    const right = await driver.findElement(By.css('[data-world-box] button[aria-label="Switch right"]'));
    await click(right);
    let now = await switcherWhen('the second occupant', (s) => s.selected === 1);
    assert.equal(now.label, nameOf(dots[1]));

    await driver.actions().sendKeys(Key.ARROW_RIGHT).perform();
    now = await switcherWhen('the third occupant', (s) => s.selected === 2);
    assert.equal(now.label, nameOf(dots[2]));
    await steady(right);
    await switcherWhen('the caption in place', (s) => s.settled);
    await saveScreenshot(driver, 'world-carousel');

    await click(await driver.findElement(By.css('[data-world-box] [role="tab"][aria-label="Bring Brain forward"]')));
    now = await switcherWhen('Brain in front', (s) => s.label === 'Brain');
    assert.equal(now.subtitle, 'Her memory · everything she keeps for you');
    assert.equal(now.selected, 1);
    await switcherWhen('the caption in place', (s) => s.settled);
    await saveScreenshot(driver, 'world-carousel-brain');

    await driver.actions().sendKeys(Key.HOME).perform();
    now = await switcherWhen('the first occupant again', (s) => s.selected === 0);
    assert.equal(now.label, nameOf(dots[0]));
  });

  it('leaves the space bar to the chat field, and wakes voice with it on the page', async () => {
    const field = await driver.findElement(By.css('form[aria-label="Send a message"] textarea[name="message"]'));
    await click(field);
    await driver.actions().sendKeys('a b').perform();
    assert.equal(await field.getAttribute('value'), 'a b');
    assert.equal(await driver.executeScript(pillText), 'Spacebar for voice');

    // A click on the section's title leaves no control focused: the key goes to the page.
    const title = await driver.findElement(By.css('#section-world'));
    await click(title);
    assert.equal(await driver.executeScript('return document.activeElement === document.body'), true);
    await driver.actions().sendKeys(Key.SPACE).perform();
    await until(
      'voice connecting',
      async () => ((await driver.executeScript(pillText)) === 'Connecting' ? true : null),
      10_000,
    );
    assert.equal(await field.getAttribute('value'), 'a b');
  });

  it('says the 3D world is off when it is forced off, until "Got it"', async () => {
    await driver.get(`${appOrigin}/?webgl=off`);
    const now = await switcherWhen('the notice', (s) => s.notice);
    assert.equal(now.label !== null, true);
    const notice = await driver.findElement(
      By.css('[data-world-box] [role="alertdialog"][aria-label^="The 3D world is off — "]'),
    );
    const text = await driver.executeScript('return arguments[0].textContent', notice);
    assert.match(text, /^The 3D world is off/);
    assert.match(
      text,
      /can't draw the 3D world, so you're seeing a simpler view\. Chat, voice and everything else work as usual\./,
    );
    await steady(notice);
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
