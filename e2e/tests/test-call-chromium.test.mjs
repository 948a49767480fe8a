// The phone agent's test call in headless Chromium, which has WebRTC and a fake
// capture device: the communications view on its Phone Test tab, built from
// web/src/test/test-call-page with the cloud answered in the page, the fake
// voice device and a scripted room that publishes the real (fake) microphone.
// The desktop web view has no WebRTC, so this is where a joined test call runs.
import assert from 'node:assert/strict';
import { createServer } from 'node:http';
import { createRequire } from 'node:module';
import { mkdtemp, readFile, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { extname, join, resolve, sep } from 'node:path';
import { pathToFileURL } from 'node:url';
import { after, before, describe, it } from 'node:test';
import { By } from 'selenium-webdriver';
import { startChromium } from '../lib/chromium.mjs';
import { root, until } from '../lib/system.mjs';

const TYPES = { '.html': 'text/html; charset=utf-8', '.js': 'text/javascript; charset=utf-8', '.css': 'text/css' };

async function buildPage(outDir) {
  const fromWeb = createRequire(join(root, 'web/package.json'));
  const vite = await import(pathToFileURL(fromWeb.resolve('vite')).href);
  const react = (await import(pathToFileURL(fromWeb.resolve('@vitejs/plugin-react')).href)).default;
  await vite.build({
    root: join(root, 'web/src/test/test-call-page'),
    configFile: false,
    logLevel: 'warn',
    base: './',
    plugins: [react()],
    define: { __OLVY_PAYMENTS__: JSON.stringify('standin') },
    build: { outDir, emptyOutDir: true, chunkSizeWarningLimit: 100_000 },
  });
}

/** Serves the built page on the loopback interface; answers its address and a stop. */
function serve(dir) {
  return new Promise((done) => {
    const server = createServer(async (request, response) => {
      const path = new URL(request.url, 'http://x').pathname;
      const file = resolve(dir, `.${path === '/' ? '/index.html' : path}`);
      if (!file.startsWith(dir + sep) || !TYPES[extname(file)]) return void response.writeHead(404).end();
      try {
        response.writeHead(200, { 'content-type': TYPES[extname(file)] }).end(await readFile(file));
      } catch {
        response.writeHead(404).end();
      }
    });
    server.listen(0, '127.0.0.1', () =>
      done({ url: `http://127.0.0.1:${server.address().port}/`, close: () => server.close() }),
    );
  });
}

const button = (name) => By.xpath(`//button[normalize-space()=${JSON.stringify(name)}]`);

describe('a test call in a browser with WebRTC', { timeout: 180_000 }, () => {
  let out;
  let site;
  let chromium;
  let driver;
  const present = (locator) => async () => ((await driver.findElements(locator)).length > 0 ? true : null);
  const microphone = () => driver.executeScript('return window.testCall.microphone()');
  const counter = async () => {
    const [shown] = await driver.findElements(By.css('[aria-label="Call time"]'));
    return shown ? shown.getText() : null;
  };

  before(async () => {
    out = await mkdtemp(join(tmpdir(), 'olvy-test-call-'));
    await buildPage(out);
    site = await serve(out);
    chromium = await startChromium(['--use-fake-device-for-media-stream', '--use-fake-ui-for-media-stream']);
    driver = chromium.driver;
  });

  after(async () => {
    await chromium?.quit();
    site?.close();
    if (out) await rm(out, { recursive: true, force: true });
  });

  it('counts the call, mutes the published microphone, and End Call resets the counter', async () => {
    await driver.get(site.url);
    await until('the voice chosen', present(By.xpath('//button[@aria-haspopup="menu"][normalize-space()="Ava"]')), 20_000);
    await driver.findElement(button('Start Test Call')).click();
    await until('the call counting', async () => ((await counter()) === '0:01' ? true : null), 10_000);
    const live = await microphone();
    assert.deepEqual({ enabled: live.enabled, state: live.state }, { enabled: true, state: 'live' });
    assert.ok(
      (await driver.executeScript('return window.testCall.asked')).includes('/livekit/token'),
      'the room token was asked',
    );

    await driver.findElement(button('Mute')).click();
    await until('the microphone off', async () => ((await microphone())?.enabled === false ? true : null), 5_000);
    assert.equal((await microphone()).state, 'live', 'muted, not unpublished');
    assert.ok(await driver.findElement(button('Unmute')).isDisplayed());
    await driver.findElement(button('Unmute')).click();
    await until('the microphone on again', async () => ((await microphone())?.enabled === true ? true : null), 5_000);

    const seconds = (text) => Number(text.split(':')[0]) * 60 + Number(text.split(':')[1]);
    await until('five seconds of call', async () => (seconds((await counter()) ?? '0:00') >= 5 ? true : null), 15_000);
    await driver.findElement(button('End Call')).click();
    await until('the call ended', present(button('Start Test Call')), 5_000);
    assert.equal(await counter(), null);
    assert.equal(await driver.executeScript('return window.testCall.connected()'), false);
    await driver.findElement(button('Start Test Call')).click();
    const restarted = await until('the next call counting', counter, 5_000);
    assert.ok(seconds(restarted) < 5, `the next call starts again from 0:00, not at ${restarted}`);
  });
});
