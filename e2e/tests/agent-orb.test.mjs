// The focused companion's orb on the world's stage, in the real window against
// the cloud stand-in, judged by the colours of screenshots: an orange orb where
// the world camera projects the origin; the 2D orb,
// and no canvas, when 3D is forced off, breathing, resting while nothing
// happens, and still under reduced motion. The orb draws with the software renderer here, a few frames a
// second, so every check waits for a state with a time limit. The screenshots
// go to build/screenshots/ for a person to look at.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { By } from 'selenium-webdriver';
import { appOrigin, clickOn, keepScreenshot, saveScreenshot, signInThroughPage } from '../lib/page.mjs';
import { brightness, decodePng, meanColour } from '../lib/png.mjs';
import { systemForSuite } from '../lib/suite.mjs';
import { until } from '../lib/system.mjs';

// The stand-in's seeded user (cloud-standin/README.md).
const user = { email: 'ada@harbour.test', password: 'standin-ada-2030' };

// The world camera sees the origin this many half view heights above the view's middle.
const ORB_CENTRE_Y = 0.0988;
// The side of the squares compared, in half view heights: well inside the orb's disc.
const SQUARE = 0.25;

/** Clicks the switcher's dot for `name` until that occupant is in front. */
function bringForward(driver, name) {
  const dotSelector = `[data-world-switcher] [role="tab"][aria-label="Bring ${name} forward"]`;
  return until(
    `${name} in front`,
    async () => {
      const [dot] = await driver.findElements(By.css(dotSelector));
      if (!dot) return null;
      if ((await dot.getAttribute('aria-selected')) === 'true') return true;
      await driver.executeScript("arguments[0].scrollIntoView({ block: 'center' })", dot);
      await clickOn(driver, dot);
      return null;
    },
    30_000,
  );
}

/** Once the cloud's roster is in, another companion forward and then the lead, through the carousel. */
async function focusLead(driver) {
  await bringForward(driver, 'Juno');
  await bringForward(driver, 'Olvy');
}

// The box in CSS pixels, read in the same breath as the screenshot.
const worldBox = `
  const box = document.querySelector('[data-swarm-stage]');
  if (!box) return null;
  box.scrollIntoView({ block: 'center' });
  const b = box.getBoundingClientRect();
  return {
    viewport: window.innerWidth,
    box: { x: b.left + box.clientLeft, y: b.top + box.clientTop, width: box.clientWidth, height: box.clientHeight },
    orbCanvas: !!box.querySelector('[data-stage-canvas] canvas'),
    standIn: !!box.querySelector('[data-orb-stand-in]'),
    canvases: box.querySelectorAll('canvas').length,
    // The dark comparison square stands at the stage's left edge.
    edgeX: b.left,
  };`;

/** The mean colours of the square around the orb's projected centre and of one as large at the box's left edge. */
async function orbShot(driver) {
  const boxes = await driver.executeScript(worldBox);
  if (!boxes) return null;
  const base64 = await driver.takeScreenshot();
  const image = decodePng(base64);
  const scale = image.width / boxes.viewport;
  const half = (boxes.box.height / 2) * scale;
  const side = SQUARE * half;
  const centreY = boxes.box.y * scale + half - ORB_CENTRE_Y * half;
  const centreX = (boxes.box.x + boxes.box.width / 2) * scale;
  const orb = meanColour(image, { x: centreX - side / 2, y: centreY - side / 2, width: side, height: side });
  const edge = meanColour(image, { x: (boxes.edgeX + 8) * scale, y: centreY - side / 2, width: side, height: side });
  return { base64, boxes, orb, edge, light: brightness(orb), edgeLight: brightness(edge) };
}

const orange = ([r, g, b]) => r > g && g > b;

describe('the focused companion’s orb in the world', { timeout: 420_000 }, () => {
  let driver;
  systemForSuite(
    { cloud: true, keyring: true, webgl: true },
    { ready: (started) => void (driver = started.driver) },
  );

  it('draws an orange orb at the origin, brighter than the box’s edge', async () => {
    await signInThroughPage(driver, user);
    await focusLead(driver);
    let last = null;
    const shot = await until(
      'an orange orb brighter than the edge',
      async () => {
        last = await orbShot(driver);
        if (!last?.boxes.orbCanvas) return null;
        return orange(last.orb) && last.light > last.edgeLight + 5 ? last : null;
      },
      60_000,
    ).catch(async (error) => {
      if (last) await keepScreenshot('agent-orb-idle', last.base64);
      throw new Error(`${error.message} (orb ${last?.orb.map(Math.round)}, edge ${last?.edge.map(Math.round)})`);
    });
    await keepScreenshot('agent-orb-idle', shot.base64);
    assert.equal(shot.boxes.standIn, false);
    assert.ok(orange(shot.orb), `orb colour ${shot.orb.map(Math.round)}`);
    assert.ok(shot.light > shot.edgeLight, `orb ${shot.light} against edge ${shot.edgeLight}`);
  });

  it('holds the breathing 2D orb, and no canvas, when 3D is forced off', async () => {
    await driver.get(`${appOrigin}/?webgl=off`);
    const boxes = await until(
      'the 2D orb',
      async () => {
        const now = await driver.executeScript(worldBox);
        return now?.standIn ? now : null;
      },
      20_000,
    );
    assert.equal(boxes.canvases, 0);
    assert.equal(await driver.executeScript("return document.querySelectorAll('canvas').length"), 0);
    // The breath runs in the compositor: the computed transform moves, not the element's own style.
    const transform = () =>
      driver.executeScript("return getComputedStyle(document.querySelector('[data-orb-stand-in]')).transform");
    const first = await transform();
    await until('the 2D orb breathing', async () => ((await transform()) !== first ? true : null), 10_000);
    await driver.executeScript(
      "document.querySelector('[data-world-stand-in]').scrollIntoView({ block: 'center' })",
    );
    await saveScreenshot(driver, 'agent-orb-stand-in');
  });

  it('rests the breath and the arrows’ rings while nothing happens, and breathes on at the next pointer move', async () => {
    const motion = `
      const orb = document.querySelector('[data-world-stand-in] [data-orb-stand-in]');
      const arrows = [...document.querySelectorAll('.focus-arrow:not(:disabled)')];
      return {
        atRest: document.documentElement.hasAttribute('data-at-rest'),
        breath: orb.getAnimations().map((a) => a.playState).join(),
        rings: arrows.flatMap((a) => a.getAnimations({ subtree: true })).filter((a) => a.animationName === 'focus-arrow-ring').map((a) => a.playState),
        transform: getComputedStyle(orb).transform,
      };`;
    const rested = await until(
      'the page at rest',
      async () => {
        const now = await driver.executeScript(motion);
        return now.atRest ? now : null;
      },
      30_000,
    );
    assert.equal(rested.breath, 'paused');
    assert.ok(rested.rings.every((state) => state === 'paused'), `the rings: ${rested.rings}`);
    await driver.actions().move({ origin: await driver.findElement(By.css('[data-swarm-stage]')) }).perform();
    const woke = await until(
      'the breath running again',
      async () => {
        const now = await driver.executeScript(motion);
        return !now.atRest && now.breath === 'running' ? now : null;
      },
      10_000,
    );
    assert.ok(woke.rings.every((state) => state === 'running'), `the rings: ${woke.rings}`);
    await until(
      'the 2D orb moving on from where it rested',
      async () => ((await driver.executeScript(motion)).transform !== rested.transform ? true : null),
      10_000,
    );
  });
});

describe('the 2D orb under reduced motion', { timeout: 240_000 }, () => {
  let driver;
  systemForSuite(
    { cloud: true, keyring: true, reducedMotion: true },
    { ready: (started) => void (driver = started.driver) },
  );

  it('stands still at full size', async () => {
    assert.equal(await driver.executeScript("return matchMedia('(prefers-reduced-motion: reduce)').matches"), true);
    await signInThroughPage(driver, user);
    await driver.get(`${appOrigin}/?webgl=off`);
    const still = await until(
      'the 2D orb',
      () =>
        driver.executeScript(
          `const orb = document.querySelector('[data-world-stand-in] [data-orb-stand-in]');
           return orb && { transform: orb.style.transform, animation: getComputedStyle(orb).animationName };`,
        ),
      20_000,
    );
    // No animation at all, so nothing can move it.
    assert.deepEqual(still, { transform: 'scale(1)', animation: 'none' });
    assert.equal(await driver.executeScript("return document.querySelectorAll('canvas').length"), 0);
  });
});
