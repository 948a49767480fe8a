// Headless Chromium for the page-script tests, driven through Debian's
// chromedriver. Scripts run the way the browser extension runs them: the
// script text as built, as one expression through DevTools Runtime.evaluate in
// the page's own context.
import { spawn } from 'node:child_process';
import { cp, mkdtemp, rm, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { Builder } from 'selenium-webdriver';
import chrome from 'selenium-webdriver/chrome.js';
import { root } from './system.mjs';

export const chromiumBinary = process.env.OLVY_CHROMIUM ?? '/usr/bin/chromium';
export const chromedriverBinary = process.env.OLVY_CHROMEDRIVER ?? '/usr/bin/chromedriver';

/**
 * Starts headless Chromium, profile in `home`, with a copy of the test
 * extension (e2e/extension) set to pair with `code` on the relay at `port`, as
 * a user pastes the code; answers the browser's process.
 */
export async function startChromiumWithExtension({ home, code, port }) {
  const extension = join(home, 'extension');
  await cp(join(root, 'e2e/extension'), extension, { recursive: true });
  await writeFile(join(extension, 'config.json'), JSON.stringify({ code, port }));
  const args = [
    '--headless=new',
    `--user-data-dir=${join(home, 'profile')}`,
    `--load-extension=${extension}`,
    `--disable-extensions-except=${extension}`,
    '--no-first-run',
    '--disable-gpu',
    '--window-size=1280,800',
    'about:blank',
  ];
  if (process.getuid?.() === 0) args.push('--no-sandbox');
  return spawn(chromiumBinary, args, { stdio: 'ignore' });
}

const sleep = (ms) => new Promise((done) => setTimeout(done, ms));

/** A script that ended by throwing instead of answering. */
export class ScriptThrew extends Error {}

/** `extraArgs` are further command-line switches (fake media devices, for one). */
export async function startChromium(extraArgs = []) {
  const profile = await mkdtemp(join(tmpdir(), 'olvy-chromium-'));
  const options = new chrome.Options()
    .setChromeBinaryPath(chromiumBinary)
    .addArguments(
      '--headless=new',
      `--user-data-dir=${profile}`,
      '--window-size=1280,800',
      '--disable-gpu',
      '--disable-dev-shm-usage',
      '--no-first-run',
      // Media fixtures start playing without a click; nothing is heard.
      '--autoplay-policy=no-user-gesture-required',
      '--mute-audio',
      ...extraArgs,
    );
  // Chromium's sandbox cannot start as root (containers, CI).
  if (process.getuid?.() === 0) options.addArguments('--no-sandbox');
  let driver;
  try {
    driver = await new Builder()
      .forBrowser('chrome')
      .setChromeOptions(options)
      .setChromeService(new chrome.ServiceBuilder(chromedriverBinary))
      .build();
  } catch (error) {
    await rm(profile, { recursive: true, force: true });
    throw error;
  }

  return {
    driver,

    /** Loads a page and waits for its load event. */
    open: (url) => driver.get(url),

    /**
     * Evaluates `expression` exactly as given and answers its value (a page
     * script's JSON text); throws ScriptThrew when the script throws.
     */
    async run(expression) {
      const answer = await driver.sendAndGetDevToolsCommand('Runtime.evaluate', {
        expression,
        returnByValue: true,
      });
      if (answer.exceptionDetails) {
        const { exception, text } = answer.exceptionDetails;
        throw new ScriptThrew(exception?.description ?? text);
      }
      return answer.result.value;
    },

    /**
     * Runs `expression` until `check` accepts its value, across navigations
     * (an evaluation during one fails and is retried); answers that value.
     */
    async runUntil(expression, check, limitMs = 10000) {
      const deadline = Date.now() + limitMs;
      let last;
      while (Date.now() < deadline) {
        try {
          last = await this.run(expression);
          if (check(last)) return last;
        } catch (error) {
          last = error;
        }
        await sleep(50);
      }
      throw new Error(`no accepted answer within ${limitMs} ms; last: ${last}`);
    },

    async quit() {
      try {
        await driver.quit();
      } finally {
        await rm(profile, { recursive: true, force: true });
      }
    },
  };
}
