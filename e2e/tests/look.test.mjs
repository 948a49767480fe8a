// The interface's look in the real window: keyboard focus rings, a page that
// never scrolls as a whole, the travelling border light and the system's
// reduced-motion setting, and the lead's colour as the page accent. The
// screenshots go to build/screenshots/ for a person to look at.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { By, Key } from 'selenium-webdriver';
import { clickOn, onSignInPage, saveScreenshot, typeSignIn } from '../lib/page.mjs';
import { systemForSuite } from '../lib/suite.mjs';
import { cloudOrigin, until } from '../lib/system.mjs';

const appOrigin = 'olvy://localhost';
// The stand-in's seeded user (cloud-standin/README.md).
const user = { email: 'ada@harbour.test', password: 'standin-ada-2030' };
const submitButton = 'form[aria-label="Sign in"] button[type="submit"]';
const reducedMotion = 'return matchMedia("(prefers-reduced-motion: reduce)").matches';
const accent = "return getComputedStyle(document.documentElement).getPropertyValue('--olvy-accent').trim() || null";
const outlineOf = (selector) => `
  const element = ${selector};
  if (!element) return null;
  const style = getComputedStyle(element);
  return { width: style.outlineWidth, style: style.outlineStyle, color: style.outlineColor, offset: style.outlineOffset };`;
// The names of the animations running on an element and its pseudo-elements.
const runningAnimations = (selector) => `
  return document.querySelector(${JSON.stringify(selector)})
    .getAnimations({ subtree: true })
    .filter((animation) => animation.playState === 'running')
    .map((animation) => animation.animationName);`;

describe('the look of the interface', { timeout: 240_000 }, () => {
  let driver;
  systemForSuite({ cloud: true, keyring: true }, { ready: (started) => void (driver = started.driver) });

  it('runs the border light of the sign-in button', async () => {
    await until('the sign-in page', () => onSignInPage(driver), 20_000);
    assert.equal(await driver.executeScript(reducedMotion), false);
    const names = await until(
      'the running border light',
      async () => {
        const running = await driver.executeScript(runningAnimations(submitButton));
        return running.includes('glyph-spin') ? running : null;
      },
      10_000,
    );
    for (const name of ['glyph-spin', 'glyph-label', 'glyph-crackle']) assert.ok(names.includes(name), `${name} runs`);
    await saveScreenshot(driver, 'sign-in');
  });

  it('rings the button reached with Tab in orange', async () => {
    const form = await driver.findElement(By.css('form[aria-label="Sign in"]'));
    await clickOn(driver, await form.findElement(By.css('input[name="email"]')));
    // A focused field shows in its border (after the colour's short transition), not in an outline. The
    // transition ends on a frame, and with the sign-in page's animations drawn in software on a busy machine
    // the next frame may be seconds away.
    const field = await until(
      'the focused field border',
      async () => {
        const seen = await driver.executeScript(
          'const style = getComputedStyle(document.activeElement); return [document.activeElement.name, style.borderTopColor, style.outlineStyle];',
        );
        return seen[1] === 'rgba(255, 140, 66, 0.55)' ? seen : null;
      },
      30_000,
    );
    assert.deepEqual(field, ['email', 'rgba(255, 140, 66, 0.55)', 'none']);
    await driver.actions().sendKeys(Key.TAB, Key.TAB).perform();
    assert.equal(
      await driver.executeScript(`return document.activeElement === document.querySelector('${submitButton}')`),
      true,
    );
    assert.deepEqual(await driver.executeScript(outlineOf('document.activeElement')), {
      width: '2px',
      style: 'solid',
      color: 'rgb(255, 109, 0)',
      offset: '2px',
    });
  });

  it('keeps the document still under the wheel', async () => {
    for (const element of ['document.documentElement', 'document.body']) {
      assert.equal(await driver.executeScript(`return getComputedStyle(${element}).overflow`), 'hidden', element);
    }
    // The document far taller than the window, and a view with nothing to
    // scroll: the wheel goes on to the document, which must stay where it is.
    await driver.executeScript(`
      window.__wheels = 0;
      addEventListener('wheel', () => { window.__wheels += 1; }, { capture: true, passive: true });
      const tall = document.createElement('div');
      tall.id = 'tall';
      tall.style.height = '5000px';
      document.body.append(tall);`);
    await driver
      .actions()
      .scroll(0, 0, 0, 1200, await driver.findElement(By.css('h1')))
      .perform();
    await until('the wheel reaching the page', () => driver.executeScript('return window.__wheels > 0'), 10_000);
    // Two frames, so a scroll the wheel caused has landed.
    const scrolled = await driver.executeAsyncScript(`
      const done = arguments[arguments.length - 1];
      requestAnimationFrame(() => requestAnimationFrame(() =>
        done([window.scrollY, document.scrollingElement.scrollTop, document.body.scrollTop])));`);
    assert.deepEqual(scrolled, [0, 0, 0]);
    await driver.executeScript("document.getElementById('tall').remove()");
  });

  it('signs in, shows no ring on a clicked button, and publishes the lead colour', async () => {
    await typeSignIn(driver, user);
    await until('the signed-in page', async () => (await driver.getCurrentUrl()) === `${appOrigin}/`, 20_000);
    await until(
      'the team in the switcher',
      () =>
        driver.executeScript(
          "return document.querySelectorAll('[data-world-switcher] [role=\"tab\"]').length >= 4 || null",
        ),
      20_000,
    );
    assert.equal(await until('the accent', () => driver.executeScript(accent), 10_000), '#ff6d00');

    const refresh = await driver.findElement(By.css('[data-world-switcher] button[aria-label="Switch right"]'));
    await clickOn(driver, refresh);
    // WebKit leaves focus where it was on a click on a button; the page focuses
    // it itself then, as views do after a pointer action, and that is no keyboard focus either.
    const clicked = await driver.executeScript(
      `
      const button = arguments[0];
      if (document.activeElement !== button) button.focus();
      ${outlineOf('document.activeElement === button ? button : null')}`,
      refresh,
    );
    assert.deepEqual([clicked.style, clicked.width], ['none', '0px']);
    await saveScreenshot(driver, 'signed-in');
    // The lead in front again.
    await driver.actions().sendKeys(Key.HOME).perform();
  });

  it('takes a new lead colour without a reload, and keeps it for a page without the team list', async () => {
    await until(
      'the connected stream',
      () => driver.executeScript('return document.querySelector(\'[data-stream-status="connected"]\') ? true : null'),
      20_000,
    );
    await driver.executeScript('window.__sameDocument = true;');
    const token = await driver.executeScript("return localStorage.getItem('olvy_jwt')");
    const answer = await fetch(`${cloudOrigin}/api/helpers/olvy`, {
      method: 'PATCH',
      headers: { Authorization: `Bearer ${token}`, 'Content-Type': 'application/json' },
      body: JSON.stringify({ color: '#26d968' }),
    });
    assert.equal(answer.status, 200);
    await until(
      'the new accent',
      async () => ((await driver.executeScript(accent)) === '#26d968' ? true : null),
      5_000,
    );
    assert.equal(await driver.executeScript('return window.__sameDocument === true'), true);

    // A detached chat's page: a fresh document that never loads the team list.
    await driver.get(`${appOrigin}/detached/chat/x`);
    await until(
      'the detached page',
      async () => (await driver.getCurrentUrl()) === `${appOrigin}/detached/chat/x`,
      20_000,
    );
    await until(
      'the detached page drawn',
      () => driver.executeScript("return document.querySelector('main') ? true : null"),
      20_000,
    );
    assert.equal(await driver.executeScript(accent), '#26d968');
  });
});

describe('the look with reduced motion', { timeout: 240_000 }, () => {
  let driver;
  systemForSuite({ cloud: true, reducedMotion: true }, { ready: (started) => void (driver = started.driver) });

  it('holds the border light of the sign-in button still', async () => {
    await until('the sign-in page', () => onSignInPage(driver), 20_000);
    assert.equal(await driver.executeScript(reducedMotion), true);
    assert.deepEqual(await driver.executeScript(runningAnimations(submitButton)), []);
  });
});
