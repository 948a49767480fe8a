// The 3D world draws only while it can be seen: every WebGL draw call of the
// page is counted, and the count stands still while the team board covers
// the world and moves again once the world is back on top. The world draws
// with the software renderer here, a few frames a second, so each check waits
// for its state with a time limit.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { By } from 'selenium-webdriver';
import { appOrigin, navigateTo, openView, signInThroughPage } from '../lib/page.mjs';
import { systemForSuite } from '../lib/suite.mjs';
import { until } from '../lib/system.mjs';

const user = { email: 'ada@harbour.test', password: 'standin-ada-2030' };

// Counts draw calls on every WebGL context of the page, those made before too:
// the renderers call the methods through the prototypes.
const installCounter = `
  if (window.__draws !== undefined) return;
  window.__draws = 0;
  for (const type of [window.WebGLRenderingContext, window.WebGL2RenderingContext]) {
    if (!type) continue;
    for (const name of ['drawArrays', 'drawElements', 'drawArraysInstanced', 'drawElementsInstanced']) {
      const original = type.prototype[name];
      if (typeof original !== 'function') continue;
      type.prototype[name] = function (...args) {
        window.__draws += 1;
        return original.apply(this, args);
      };
    }
  }`;

const draws = (driver) => driver.executeScript('return window.__draws');

// The draw count before and after `frames` of the page's own animation frames.
const acrossFrames = (driver, frames) =>
  driver.executeAsyncScript(
    `const [frames, done] = arguments;
     const before = window.__draws;
     let left = frames;
     const tick = () => (--left > 0 ? requestAnimationFrame(tick) : done([before, window.__draws]));
     requestAnimationFrame(tick);`,
    frames,
  );

const showWorldBox = (driver) =>
  driver.executeScript("document.querySelector('[data-swarm-stage]')?.scrollIntoView({ block: 'center' })");

describe('the world’s render loops', { timeout: 300_000 }, () => {
  let driver;
  systemForSuite(
    { cloud: true, keyring: true, webgl: true },
    { ready: (started) => void (driver = started.driver) },
  );

  it('draw nothing behind the team board and draw again once it closes', async () => {
    await driver.manage().setTimeouts({ script: 60_000 });
    await signInThroughPage(driver, user);
    await driver.get(`${appOrigin}/`);
    await until(
      'the world’s canvases',
      () => driver.executeScript("return document.querySelectorAll('[data-swarm-stage] canvas').length >= 2 || null"),
      30_000,
    );
    await driver.executeScript(installCounter);
    await showWorldBox(driver);
    await until(
      'the world drawing',
      async () => {
        const [before, after] = await acrossFrames(driver, 5);
        return after > before || null;
      },
      30_000,
    );

    await navigateTo(driver, 'dashboard', By.css('[data-card]'));
    // The last frame under way may still land; then nothing more.
    await until(
      'the draws to stop',
      async () => {
        const [before, after] = await acrossFrames(driver, 10);
        return after === before || null;
      },
      20_000,
    );
    const [before, after] = await acrossFrames(driver, 60);
    assert.equal(after, before, 'no draw call while the board covers the world');

    await openView(driver, 'World');
    await showWorldBox(driver);
    const stopped = await draws(driver);
    await until('the world drawing again', async () => ((await draws(driver)) > stopped ? true : null), 30_000);
  });
});
