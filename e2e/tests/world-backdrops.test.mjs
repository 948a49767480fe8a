// The sea behind the sign-in page and the world, in the real window against
// the cloud stand-in, judged by the colours of screenshots (never by golden
// images): warm water at the bottom under a dark top, the colours of the
// world look, a lost context that comes back or turns the sea 2D, and the 2D
// sea when 3D is forced off. The sea draws with the software renderer here, a
// few frames a second, so every check waits for a state with a time limit.
// The screenshots go to build/screenshots/ for a person to look at.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { keepScreenshot, onSignInPage, saveScreenshot, saveScreenshotAfterPaint, submitSignIn } from '../lib/page.mjs';
import { brightness, decodePng, meanColour } from '../lib/png.mjs';
import { systemForSuite } from '../lib/suite.mjs';
import { until } from '../lib/system.mjs';
import { asOtherDevice } from '../lib/cloud.mjs';

const appOrigin = 'olvy://localhost';
// How long the sea waits for a lost context to come back (components/world/sea-scene.ts).
const LOSS_GRACE_MS = 3_000;
// The stand-in's seeded user (cloud-standin/README.md).
const user = { email: 'ada@harbour.test', password: 'standin-ada-2030' };

/** Changes the seeded user's records in the cloud, as another device would. */
async function patchCloud(path, body) {
  const answer = await asOtherDevice(user, 'PATCH', path, body);
  assert.equal(answer.status, 200);
}

const patchWorldLook = (look) => patchCloud('/user/preferences', { world_look: look });

// Boxes in CSS pixels, read in the same breath as the screenshot.
const worldBoxes = `
  const box = document.querySelector('[data-swarm-stage]');
  if (!box) return null;
  box.scrollIntoView({ block: 'center' });
  const rect = (element) => {
    const b = element.getBoundingClientRect();
    return { x: b.left, y: b.top, width: b.width, height: b.height };
  };
  const switcher = document.querySelector('[data-world-switcher]')?.firstElementChild;
  return {
    viewport: window.innerWidth,
    box: rect(box),
    // The water the page leaves in sight: left of the docked chat.
    open: (() => {
      const b = rect(box);
      const left = b.x;
      const dock = parseFloat(getComputedStyle(document.documentElement).getPropertyValue('--dock-inset')) || 0;
      return { x: left, y: b.y, width: Math.max(0, b.x + b.width - dock - left), height: b.height };
    })(),
    switcher: switcher ? rect(switcher) : null,
    canvas: !!box.querySelector('canvas[data-sea-canvas]'),
    staticSea: !!box.querySelector('[data-static-sea="world"]'),
    notice: !!box.querySelector('[role="alertdialog"][aria-label^="The 3D world is off — "]'),
  };`;

const scaled = (rect, scale) => ({
  x: rect.x * scale,
  y: rect.y * scale,
  width: rect.width * scale,
  height: rect.height * scale,
});
const inside = (rect, margin) => (x, y) =>
  x >= rect.x - margin &&
  x <= rect.x + rect.width + margin &&
  y >= rect.y - margin &&
  y <= rect.y + rect.height + margin;

describe('the sea behind the sign-in page and the world', { timeout: 420_000 }, () => {
  let driver;
  systemForSuite(
    { cloud: true, keyring: true, webgl: true },
    { ready: (started) => void (driver = started.driver) },
  );

  /** The screenshot and the page's boxes, scaled to the screenshot's pixels. */
  async function shoot(script) {
    const boxes = await driver.executeScript(script);
    const base64 = await driver.takeScreenshot();
    const image = decodePng(base64);
    return { base64, image, boxes, scale: boxes ? image.width / boxes.viewport : 1 };
  }

  /** The mean colour of the lower third of the water in sight, the switcher left out. */
  async function worldWater() {
    const shot = await shoot(worldBoxes);
    if (!shot.boxes) return null;
    const box = scaled(shot.boxes.open, shot.scale);
    const lower = { x: box.x, y: box.y + (box.height * 2) / 3, width: box.width, height: box.height / 3 };
    const skip = shot.boxes.switcher ? inside(scaled(shot.boxes.switcher, shot.scale), 8 * shot.scale) : () => false;
    return { ...shot, colour: meanColour(shot.image, lower, skip) };
  }

  /** Waits for water whose mean colour passes `check`; on time-out keeps the last look for a person. */
  async function waterWhen(what, name, check) {
    let last = null;
    const water = await until(
      what,
      async () => {
        const now = await worldWater();
        if (!now?.boxes.canvas) return null;
        last = now;
        return check(now.colour) ? now : null;
      },
      60_000,
    ).catch(async (error) => {
      if (last) await keepScreenshot(name, last.base64);
      throw new Error(`${error.message} (mean colour ${last?.colour.map(Math.round).join(', ')})`);
    });
    await keepScreenshot(name, water.base64);
    return water;
  }

  /** Brings the lead ("Olvy" in the seed) forward by its dot. */
  const focusLead = () =>
    until(
      'the lead in front',
      () =>
        driver.executeScript(
          `// The team arrives from the cloud and rebuilds the roster: wait for it first.
           const dots = document.querySelectorAll('[data-world-switcher] [role="tab"]');
           const dot = document.querySelector('[data-world-switcher] [role="tab"][aria-label="Bring Olvy forward"]');
           if (dots.length < 4 || !dot) return null;
           if (dot.getAttribute('aria-selected') === 'true') return true;
           dot.click();
           return null;`,
        ),
      20_000,
    );

  it('shows the 2D sea, and no canvas, when 3D is forced off', async () => {
    await until('the sign-in page', () => onSignInPage(driver), 20_000);
    await driver.get(`${appOrigin}/login?webgl=off`);
    const glow = await until(
      'the 2D sea',
      () =>
        driver.executeScript(`
          const sea = document.querySelector('[data-static-sea="far"] [data-sea-glow]');
          return sea ? getComputedStyle(sea).backgroundImage : null;`),
      20_000,
    );
    assert.equal(glow.match(/radial-gradient\(/g)?.length, 3);
    assert.equal(await driver.executeScript("return document.querySelectorAll('canvas').length"), 0);
    // The 3D library marks the window when it loads; the 2D sea needs none of it.
    assert.equal(await driver.executeScript('return window.__THREE__ ?? null'), null);
    await saveScreenshotAfterPaint(driver, 'backdrop-static');
  });

  it('lays the flowing sea behind the sign-in form: lit at the bottom, dark at the top', async () => {
    await driver.get(`${appOrigin}/login`);
    await until('the sign-in page', () => onSignInPage(driver), 20_000);
    const behind = await until(
      'the sea behind the form',
      () =>
        driver.executeScript(`
          const canvas = document.querySelector('[data-flow-sea="far"] canvas[data-sea-canvas]');
          const form = document.querySelector('form[aria-label="Sign in"]');
          if (!canvas || !form) return null;
          const b = form.getBoundingClientRect();
          const top = document.elementFromPoint(b.left + b.width / 2, b.top + b.height / 2);
          return { formOnTop: form.contains(top), canvasUnder: canvas.compareDocumentPosition(form) & Node.DOCUMENT_POSITION_FOLLOWING };`),
      20_000,
    );
    assert.equal(behind.formOnTop, true);
    assert.notEqual(behind.canvasUnder, 0);

    let last = null;
    const lit = await until(
      'the water lit at the bottom',
      async () => {
        // The top is judged beside the sign-in column (its heading and form), on the backdrop alone.
        const { image, base64, boxes, scale } = await shoot(`
          const b = document.querySelector('form[aria-label="Sign in"]').parentElement.getBoundingClientRect();
          return { viewport: window.innerWidth, column: { x: b.left, y: b.top, width: b.width, height: b.height } };`);
        const column = inside(scaled(boxes.column, scale), 24 * scale);
        const bottom = brightness(
          meanColour(image, { x: 0, y: (image.height * 2) / 3, width: image.width, height: image.height / 3 }),
        );
        const top = brightness(meanColour(image, { x: 0, y: 0, width: image.width, height: image.height / 5 }, column));
        last = { bottom, top, base64 };
        return bottom >= 4 * top && bottom > 0 ? last : null;
      },
      60_000,
    ).catch(async (error) => {
      // What the sea looked like when it ran out of time, for a person to look at.
      if (last) await keepScreenshot('backdrop-far', last.base64);
      throw new Error(`${error.message} (bottom ${last?.bottom}, top ${last?.top})`);
    });
    await keepScreenshot('backdrop-far', lit.base64);
    assert.ok(lit.bottom >= 4 * lit.top, `bottom ${lit.bottom} against top ${lit.top}`);
  });

  it('turns the world’s water green for the lead’s own floor colour, and orange once it follows the lead', async () => {
    await patchWorldLook({ floor_color: '#00ff00', floor_synced: false });
    await submitSignIn(driver, user);
    await until(
      'the signed-in page',
      async () => ((await driver.getCurrentUrl()) === `${appOrigin}/` ? true : null),
      20_000,
    );
    await focusLead();

    // Green, not the blue or teal of a companion.
    await waterWhen('green water', 'backdrop-world-green', ([r, g, b]) => g > 1.5 * r && g > b);

    await patchWorldLook({ floor_synced: true });
    await driver.navigate().refresh();
    await focusLead();
    await waterWhen('orange water', 'backdrop-world', ([r, g, b]) => r > g && g > b);
  });

  /**
   * Loses the sea's context, and gives it back after `restoreAfterMs` unless that is null.
   * `window.__pastGrace` turns true once the page has drawn what the sea's grace for the loss
   * decided: this page's timer of the same length starts after the sea's own, on the same event.
   */
  const loseContext = (restoreAfterMs) =>
    driver.executeScript(
      `const [restoreAfterMs, graceMs] = arguments;
       const canvas = document.querySelector('[data-swarm-stage] canvas[data-sea-canvas]');
       const gl = canvas.getContext('webgl2') || canvas.getContext('webgl');
       const lose = gl.getExtension('WEBGL_lose_context');
       window.__seaEvents = [];
       window.__pastGrace = false;
       for (const type of ['webglcontextlost', 'webglcontextrestored']) {
         canvas.addEventListener(type, () => window.__seaEvents.push(type));
       }
       const drawn = () => requestAnimationFrame(() => requestAnimationFrame(() => { window.__pastGrace = true; }));
       canvas.addEventListener('webglcontextlost', () => setTimeout(drawn, graceMs), { once: true });
       lose.loseContext();
       if (restoreAfterMs !== null) setTimeout(() => lose.restoreContext(), restoreAfterMs);
       return true;`,
      restoreAfterMs,
      LOSS_GRACE_MS,
    );

  it('keeps the sea when a lost context comes back within the grace', async () => {
    await until(
      'the world’s sea',
      async () => ((await driver.executeScript(worldBoxes))?.canvas ? true : null),
      20_000,
    );
    await loseContext(1_000);
    await until(
      'the context back',
      async () =>
        (await driver.executeScript('return window.__seaEvents')).includes('webglcontextrestored') ? true : null,
      10_000,
    );
    // Past the grace of the loss: the sea must still be the 3D one.
    await until('the grace over', () => driver.executeScript('return window.__pastGrace || null'), 20_000);
    const boxes = await driver.executeScript(worldBoxes);
    assert.equal(boxes.canvas, true);
    assert.equal(boxes.staticSea, false);
    assert.equal(boxes.notice, false);
    assert.deepEqual(await driver.executeScript('return window.__seaEvents'), [
      'webglcontextlost',
      'webglcontextrestored',
    ]);
  });

  it('puts the 2D sea and the notice in its place when a lost context stays lost', async () => {
    await loseContext(null);
    const boxes = await until(
      'the 2D sea',
      async () => {
        const now = await driver.executeScript(worldBoxes);
        return now && now.staticSea && now.notice && !now.canvas ? now : null;
      },
      20_000,
    );
    assert.equal(boxes.canvas, false);
    await saveScreenshot(driver, 'backdrop-world-lost');
  });
});
