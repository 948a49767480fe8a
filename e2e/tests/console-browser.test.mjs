// The Console in headless Chromium, outside the desktop app: the built
// interface served from build/web-dist against the cloud stand-in. The Local
// Machine section says where it works and the page asks the cloud nothing about
// local actions.
import assert from 'node:assert/strict';
import { readFile } from 'node:fs/promises';
import { createServer } from 'node:http';
import { extname, join, resolve, sep } from 'node:path';
import { after, before, describe, it } from 'node:test';
import { By } from 'selenium-webdriver';
import { startChromium } from '../lib/chromium.mjs';
import { submitSignIn, onSignInPage } from '../lib/page.mjs';
import { freePort, root, startCloud, until } from '../lib/system.mjs';

// The stand-in's seeded personal user (cloud-standin/README.md).
const user = { email: 'ada@harbour.test', password: 'standin-ada-2030' };
const webDist = join(root, 'build/web-dist');
const TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.svg': 'image/svg+xml',
  '.png': 'image/png',
  '.woff2': 'font/woff2',
  '.json': 'application/json',
  '.wasm': 'application/wasm',
};

/** Serves the built interface on `port`; any path without a file extension gets index.html (client routes). */
function serveInterface(port) {
  return new Promise((done, fail) => {
    const server = createServer(async (request, response) => {
      const path = new URL(request.url, 'http://x').pathname;
      const file = resolve(webDist, `.${extname(path) === '' ? '/index.html' : path}`);
      if (!file.startsWith(webDist + sep)) return void response.writeHead(404).end();
      try {
        const type = TYPES[extname(file)] ?? 'application/octet-stream';
        response.writeHead(200, { 'content-type': type }).end(await readFile(file));
      } catch {
        response.writeHead(404).end();
      }
    });
    server.once('error', fail);
    server.listen(port, '127.0.0.1', () =>
      done({ close: () => new Promise((closed) => server.close(() => closed())) }),
    );
  });
}

describe('the Console in a browser outside the desktop app', { timeout: 180_000 }, () => {
  let site;
  let cloud;
  let chromium;
  let driver;
  let origin;

  before(async () => {
    const port = await freePort();
    origin = `http://127.0.0.1:${port}`;
    site = await serveInterface(port);
    process.env.OLVY_STANDIN_ALLOWED_ORIGINS = origin;
    cloud = await startCloud('ignore');
    chromium = await startChromium();
    driver = chromium.driver;
    // The built page finds the cloud where the desktop app would have told it.
    await driver.sendDevToolsCommand('Page.addScriptToEvaluateOnNewDocument', {
      source: `window.__OLVY_CLOUD_URL__ = ${JSON.stringify(cloud.url)};`,
    });
  });

  after(async () => {
    await chromium?.quit();
    cloud?.process.kill();
    await site?.close();
  });

  const find = (locator, what, ms = 30_000) =>
    until(what, async () => (await driver.findElements(locator))[0] ?? null, ms);

  it('reads "Runs inside the desktop app on this computer." and asks for no local actions', async () => {
    // Without the 3D world, which software drawing would make slow.
    await driver.get(`${origin}/?webgl=off`);
    await until('the sign-in page', () => onSignInPage(driver), 60_000);
    await submitSignIn(driver, user);
    const launcher = By.css('button[aria-label="Open the Console"]');
    const drawer = By.css('aside[aria-label="Companion instruments"]');
    await until(
      'the Console or its launcher',
      async () => (await driver.findElements(drawer)).length + (await driver.findElements(launcher)).length > 0 || null,
      60_000,
    );
    if ((await driver.findElements(drawer)).length === 0) await (await find(launcher, 'the launcher')).click();
    await find(drawer, 'the open Console');
    const section = By.css('#world-left-drawer section[aria-label="Local Machine"]');
    const text = await until(
      'the Local Machine sentence',
      async () => {
        const [shown] = await driver.findElements(section);
        const words = shown ? await shown.getAttribute('textContent') : '';
        return words.includes('Runs inside the desktop app') ? words : null;
      },
      30_000,
    );
    assert.match(text, /Runs inside the desktop app on this computer\./);
    // The other sections have read the cloud by now; none of it was about local actions.
    const { entries } = await cloud.control('GET', '/journal');
    assert.ok(
      entries.some((entry) => JSON.stringify(entry).includes('/goals')),
      'the page read the cloud',
    );
    assert.deepEqual(
      entries.filter((entry) => JSON.stringify(entry).includes('local-actions')),
      [],
    );
  });
});
