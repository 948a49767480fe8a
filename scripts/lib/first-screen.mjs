// Waits through WebKitWebDriver until the host's window shows the page's first
// screen (the sign-in form, or the signed-in page) and the page has painted it.
//   node scripts/lib/first-screen.mjs DRIVER_PORT LIMIT_SECONDS
// Prints one sentence; exits 0 when the screen is there, 1 when it is not.
// The WebDriver session is left open: ending it would end the window's automation.
import { createRequire } from 'node:module';

const require = createRequire(new URL('../../e2e/package.json', import.meta.url));
const { Builder } = require('selenium-webdriver');

const [port, limitSeconds = '60'] = process.argv.slice(2);
const deadline = Date.now() + Number(limitSeconds) * 1000;
const sleep = (ms) => new Promise((done) => setTimeout(done, ms));
const left = () => deadline - Date.now();

// A rendered screen is a page heading with the sign-in form or the signed-in user's name under it.
const screenScript = `
  const heading = document.querySelector('main h1');
  if (document.querySelector('form[aria-label="Sign in"] input[name="password"]') && heading) return 'the sign-in form';
  if (document.querySelector('[data-testid=user-name]')) return 'the signed-in page';
  return null;`;
// Two animation frames after the screen is in the document, it has been painted.
const paintedScript = `
  const done = arguments[arguments.length - 1];
  requestAnimationFrame(() => requestAnimationFrame(() => done(true)));`;

async function session() {
  let last;
  while (left() > 0) {
    try {
      // The host's inspector server comes up with its web context; retry until it answers.
      const request = new Builder().usingServer(`http://127.0.0.1:${port}`).forBrowser('Olvy OS').build();
      return await Promise.race([
        request,
        sleep(Math.min(15_000, left())).then(() => Promise.reject(new Error('a session request went unanswered'))),
      ]);
    } catch (error) {
      last = error;
      await sleep(250);
    }
  }
  throw new Error(`no WebDriver session with the window${last ? ` (${last.message})` : ''}`);
}

async function firstScreen(driver) {
  while (left() > 0) {
    const screen = await driver.executeScript(screenScript).catch(() => null);
    if (screen) {
      await driver.manage().setTimeouts({ script: Math.max(1000, left()) });
      await driver.executeAsyncScript(paintedScript);
      return screen;
    }
    await sleep(200);
  }
  throw new Error('the page did not show its first screen');
}

try {
  const driver = await session();
  const screen = await firstScreen(driver);
  console.log(`The page has painted its first screen: ${screen}.`);
  process.exit(0);
} catch (error) {
  console.error(`run: no screenshot: ${error.message} within ${limitSeconds} s.`);
  process.exit(1);
}
