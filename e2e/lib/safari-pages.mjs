// The page server behind the page-backed simulated Safari: each Safari tab's
// page is a real page in headless Chromium, and every `do JavaScript` the host
// sends is run there, its value answered as Safari hands it to AppleScript.
//
// The simulated Safari posts {page, url, script} (see src/platform/sim/README.md)
// and takes {"value": text or null} or {"error": text}. A page loads `url` when
// the first script for it arrives and again whenever Safari sent the tab
// elsewhere; a navigation the page makes itself is kept.
import { readFile, writeFile } from 'node:fs/promises';
import { createServer } from 'node:http';
import { join } from 'node:path';
import { startChromium } from './chromium.mjs';
import { root } from './system.mjs';

const largestBody = 16 * 1024 * 1024;

/**
 * How osascript prints a value that came back from a page: texts as they are,
 * numbers and booleans as written, lists and records item by item.
 */
function printed(value) {
  if (value === null || value === undefined) return 'missing value';
  if (typeof value === 'string') return value;
  if (typeof value === 'number' || typeof value === 'boolean') return String(value);
  if (Array.isArray(value)) return value.map(printed).join(', ');
  if (typeof value === 'object') {
    return Object.entries(value)
      .map(([key, item]) => `${key}:${printed(item)}`)
      .join(', ');
  }
  return String(value);
}

/**
 * A script's outcome as Safari gives it: the value's text, or null when there
 * is no value (undefined, null, a function) or the script threw, as Safari
 * answers missing value then.
 */
function safariValue(result) {
  if (result.unserializableValue !== undefined) return result.unserializableValue;
  const { value } = result;
  if (value === undefined || value === null) return null;
  return printed(value);
}

function readBody(request) {
  return new Promise((done, fail) => {
    const chunks = [];
    let size = 0;
    request.on('data', (chunk) => {
      size += chunk.length;
      if (size > largestBody) {
        fail(new Error('the request is too large'));
        request.destroy();
      } else chunks.push(chunk);
    });
    request.on('end', () => done(Buffer.concat(chunks).toString('utf8')));
    request.on('error', fail);
  });
}

/**
 * Starts Chromium and the server on the loopback interface. `address` goes into
 * the scenario's safari.page_server; `runs` lists every {page, url, script}
 * received; `evaluate(page, expression)` runs a check in a page directly.
 */
export async function startSafariPages() {
  const browser = await startChromium();
  const { driver } = browser;
  const pages = new Map(); // page number -> { handle, url }
  let unused = await driver.getWindowHandle();
  const runs = [];

  async function show(page, url) {
    let held = pages.get(page);
    if (!held) {
      let handle = unused;
      unused = undefined;
      if (!handle) {
        await driver.switchTo().newWindow('tab');
        handle = await driver.getWindowHandle();
      }
      held = { handle, url: undefined };
      pages.set(page, held);
    }
    await driver.switchTo().window(held.handle);
    if (held.url !== url) {
      await driver.get(url || 'about:blank');
      held.url = url;
    }
  }

  async function runScript({ page, url, script }) {
    await show(page, url);
    const answer = await driver.sendAndGetDevToolsCommand('Runtime.evaluate', {
      expression: script,
      returnByValue: true,
    });
    if (answer.exceptionDetails) return { value: null };
    return { value: safariValue(answer.result) };
  }

  // One Chromium session: scripts run one after another.
  let queue = Promise.resolve();
  const inTurn = (work) => {
    const turn = queue.then(work);
    queue = turn.catch(() => {});
    return turn;
  };

  const server = createServer(async (request, response) => {
    let answer;
    try {
      if (request.method !== 'POST') throw new Error('only POST is answered');
      const asked = JSON.parse(await readBody(request));
      if (!Number.isInteger(asked.page) || typeof asked.url !== 'string' || typeof asked.script !== 'string')
        throw new Error('a request is {page, url, script}');
      runs.push(asked);
      answer = await inTurn(() => runScript(asked));
    } catch (error) {
      answer = { error: `page server: ${error.message}` };
    }
    response.writeHead(200, { 'content-type': 'application/json' }).end(JSON.stringify(answer));
  });
  await new Promise((done, fail) => {
    server.once('error', fail);
    server.listen(0, '127.0.0.1', done);
  });
  const { port } = server.address();

  return {
    address: `http://127.0.0.1:${port}`,
    runs,
    /** Evaluates `expression` in page `page` as it stands; throws when the script throws. */
    evaluate: (page, expression) =>
      inTurn(async () => {
        const held = pages.get(page);
        if (!held) throw new Error(`no page ${page}`);
        await driver.switchTo().window(held.handle);
        return browser.run(expression);
      }),
    async close() {
      await new Promise((closed) => server.close(() => closed()));
      await browser.quit();
    },
  };
}

/**
 * Writes tests/scenarios/safari_pages.json to `file` with its page server set
 * to `address`; answers `file`.
 */
export async function safariPagesScenario(address, file) {
  const scenario = JSON.parse(await readFile(join(root, 'tests/scenarios/safari_pages.json'), 'utf8'));
  scenario.safari.page_server = address;
  await writeFile(file, JSON.stringify(scenario));
  return file;
}
