// The page-backed simulated Safari: the page server that runs each Safari
// tab's scripts in a real Chromium page, then the Safari element commands
// through olvy-invoke with their scripts running against real pages.
import assert from 'node:assert/strict';
import { rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';
import { startFixtureServer } from '../lib/fixture-server.mjs';
import { startInvoke } from '../lib/invoke.mjs';
import { safariPagesScenario, startSafariPages } from '../lib/safari-pages.mjs';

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
      ['[1, "b", null]', '1, b, missing value'],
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

describe('the Safari element commands on real pages', { timeout: 180_000 }, () => {
  let server, pages, host, handle;
  const scenarioFile = join(tmpdir(), `olvy-safari-pages-${process.pid}.json`);

  before(
    async () => {
      pages = await startFixtureServer();
      server = await startSafariPages();
      host = await startInvoke(['--scenario', await safariPagesScenario(server.address, scenarioFile)]);
      const granted = await host.call('local_grant_app', { app: 'Safari' });
      assert.ok('ok' in granted, granted.err);
      const opened = await host.call('browser_open_page', { url: pages.url('safari-controls.html'), background: true });
      assert.ok('ok' in opened, opened.err);
      handle = opened.ok.handle;
    },
    { timeout: 90_000 },
  );

  after(async () => {
    await host?.stop();
    await server?.close();
    await pages?.close();
    await rm(scenarioFile, { force: true });
  });

  // The page the tab's scripts ran in, and what it shows now.
  const page = () => server.runs.at(-1).page;
  const shown = (selector, property = 'textContent') =>
    server.evaluate(page(), `document.querySelector(${JSON.stringify(selector)}).${property}`);
  const presses = () => host.journal.filter((entry) => entry.kind === 'ax_action');
  const driving = () => host.events.filter((message) => message.event === 'olvy-driving').map((m) => m.payload);

  it('presses natively when the page ignores the scripted click, and clicks through the page when it does not', async () => {
    const cases = [
      {
        text: 'Save',
        answer: 'Clicked "Save" natively (page click had no effect).',
        pressed: [{ pid: 710, action: 'AXPress', role: 'AXButton', title: 'Save' }],
        indicator: [
          { active: true, action: 'Pressing "Save" in Safari', stopped: false },
          { active: false, action: '', stopped: false },
        ],
        page: ['#saved', 'Not saved'],
      },
      { text: 'Go', answer: 'Clicked "Go" via page.', pressed: [], indicator: [], page: ['#went', 'Went on'] },
    ];
    for (const c of cases) {
      const pressedBefore = presses().length;
      const drivingBefore = driving().length;
      const answer = await host.call('browser_click', { handle, text: c.text });
      assert.equal(answer.ok, c.answer, answer.err);
      await sleep(200); // events and journal lines printed after the answer
      assert.deepEqual(
        presses()
          .slice(pressedBefore)
          .map(({ pid, action, role, title }) => ({ pid, action, role, title })),
        c.pressed,
        c.text,
      );
      assert.deepEqual(driving().slice(drivingBefore), c.indicator, c.text);
      assert.equal(await shown(c.page[0]), c.page[1], c.text);
    }
  });

  it('presses a checkbox the page flipped back and reports its row as checked', async () => {
    const pressedBefore = presses().length;
    const answer = await host.call('browser_fill', {
      handle,
      fields: JSON.stringify([{ selector: '#news', value: 'true' }]),
    });
    assert.ok('ok' in answer, answer.err);
    const rows = JSON.parse(answer.ok);
    assert.equal(rows.length, 1);
    assert.equal(rows[0].ok, true);
    assert.equal(rows[0].checked, true);
    assert.equal(rows[0].note, 'pressed "Newsletter" natively — the page ignored the scripted change');
    assert.deepEqual(Object.keys(rows[0]), [...Object.keys(rows[0])].sort());
    assert.deepEqual(
      presses()
        .slice(pressedBefore)
        .map(({ role, title }) => ({ role, title })),
      [{ role: 'AXCheckBox', title: 'Newsletter' }],
    );
    // The page itself kept the box clear: the scripted change was undone.
    assert.equal(await shown('#news', 'checked'), false);
  });

  it("answers the reading scripts' JSON unchanged", async () => {
    const cases = [
      ['browser_read_page', {}, (read) => read.title === 'Safari controls'],
      ['browser_find_element', { query: 'Save' }, (found) => JSON.stringify(found).includes('Save')],
    ];
    for (const [command, args, looksRight] of cases) {
      const answer = await host.call(command, { handle, ...args });
      assert.ok('ok' in answer, answer.err);
      const { script } = server.runs.at(-1);
      // The same script run again in the same page gives the same text.
      assert.equal(answer.ok, await server.evaluate(page(), script), command);
      assert.ok(looksRight(JSON.parse(answer.ok)), answer.ok);
    }
  });
});
