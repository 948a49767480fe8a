// The page-backed simulated Safari: the page server that runs each Safari
// tab's scripts in a real Chromium page, then the Safari element commands
// through olvy-invoke with their scripts running against real pages.
import assert from 'node:assert/strict';
import { readFile, writeFile } from 'node:fs/promises';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';
import { startFixtureServer } from '../lib/fixture-server.mjs';
import { startInvoke } from '../lib/invoke.mjs';
import { startSafariPages } from '../lib/safari-pages.mjs';
import { root } from '../lib/system.mjs';

const sleep = (ms) => new Promise((done) => setTimeout(done, ms));

async function post(address, body) {
  const response = await fetch(address, {
    method: 'POST',
    headers: { 'content-type': 'application/json' },
    body: JSON.stringify(body),
  });
  assert.equal(response.status, 200);
  return response.json();
}

/** The scenario of the page-backed tests with its page server filled in. */
export async function safariPagesScenario(address, file) {
  const scenario = JSON.parse(await readFile(join(root, 'tests/scenarios/safari_pages.json'), 'utf8'));
  scenario.safari.page_server = address;
  await writeFile(file, JSON.stringify(scenario));
  return file;
}

describe('the page server', { timeout: 120_000 }, () => {
  let server, pages;

  before(
    async () => {
      pages = await startFixtureServer();
      server = await startSafariPages();
    },
    { timeout: 60_000 },
  );

  after(async () => {
    await server?.close();
    await pages?.close();
  });

  it('answers each value as Safari hands it to AppleScript', async () => {
    const cases = [
      ['"a text"', 'a text'],
      ['JSON.stringify({ ok: true })', '{"ok":true}'],
      ['1 + 1', '2'],
      ['2.5', '2.5'],
      ['3 > 2', 'true'],
      ['[1, "b"]', '1, b'],
      ['({ a: 1, b: "c" })', 'a:1, b:c'],
      ['undefined', null],
      ['null', null],
      ['var x = 1', null],
      ["throw new Error('no')", null],
      ['document.title', 'First'],
    ];
    for (const [script, value] of cases) {
      const answer = await post(server.address, { page: 1, url: pages.url('first.html'), script });
      assert.deepEqual(answer, { value }, script);
    }
  });

  it('keeps one page per tab, loads it again when Safari sends the tab elsewhere, and keeps its own navigation', async () => {
    const title = (page, url) => post(server.address, { page, url, script: 'document.title' });
    assert.deepEqual(await title(11, pages.url('first.html')), { value: 'First' });
    assert.deepEqual(await title(12, pages.url('second.html')), { value: 'Second' });
    await post(server.address, {
      page: 11,
      url: pages.url('first.html'),
      script: "window.marked = 'yes'; 1",
    });
    // The same URL: the same document, with what the script left in it.
    assert.deepEqual(await post(server.address, { page: 11, url: pages.url('first.html'), script: 'window.marked' }), {
      value: 'yes',
    });
    // The page follows its own link; Safari still holds the first URL.
    await post(server.address, {
      page: 11,
      url: pages.url('first.html'),
      script: "document.querySelector('a').click(); 1",
    });
    let followed;
    for (let i = 0; i < 50 && followed?.value !== 'Second'; i += 1) {
      await sleep(100);
      followed = await title(11, pages.url('first.html')).catch(() => undefined);
    }
    assert.deepEqual(followed, { value: 'Second' });
    // Safari sends the tab elsewhere: the page loads it.
    assert.deepEqual(await title(11, pages.url('keys.html')), { value: 'Keys' });
    assert.deepEqual(await title(12, pages.url('second.html')), { value: 'Second' });
  });

  it('refuses a request that is not {page, url, script}', async () => {
    const cases = [
      { page: 'one', url: '', script: '1' },
      { page: 1, url: '' },
      { page: 1, url: 3, script: '1' },
    ];
    for (const body of cases) {
      const answer = await post(server.address, body);
      assert.equal(answer.error, 'page server: a request is {page, url, script}', JSON.stringify(body));
    }
  });
});
