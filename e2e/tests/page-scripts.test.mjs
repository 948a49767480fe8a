// The page scripts in headless Chromium, on the exact text the host builds:
// evaluate, the library blocks and the fixed snippets, against fixture pages
// served over loopback HTTP.
import assert from 'node:assert/strict';
import { before, describe, it } from 'node:test';
import { built, withBlocks } from '../lib/page-scripts.mjs';
import { chromiumForSuite } from '../lib/suite.mjs';

describe('page scripts in Chromium', { timeout: 120_000 }, () => {
  let browser;
  let pages;

  chromiumForSuite({
    ready: (started) => {
      ({ browser, pages } = started);
    },
  });

  const answer = async (script) => JSON.parse(await browser.run(script));

  describe('evaluate', () => {
    const evaluate = (script, cap = 30000) => browser.run(built('evaluate', script, cap));

    before(() => browser.open(pages.url('blank.html')));

    it('answers an expression, a statement and a function body', async () => {
      const cases = [
        { label: 'expression', script: '1+1', text: '{"ok":true,"result":2}' },
        { label: 'statement', script: 'var a = 1', text: '{"ok":true,"result":"undefined"}' },
        { label: 'function body', script: 'var x = 2;\nreturn x + 3', text: '{"ok":true,"result":5}' },
        { label: 'object value', script: '({b: [1, "two"]})', text: '{"ok":true,"result":{"b":[1,"two"]}}' },
        { label: 'function value', script: '(function f() {})', text: '{"ok":true,"result":"function f() {}"}' },
        { label: 'trailing comment', script: '7 // seven', text: '{"ok":true,"result":7}' },
      ];
      for (const { label, script, text } of cases) {
        assert.equal(await evaluate(script), text, label);
      }
    });

    it('runs statements in the global scope', async () => {
      await evaluate('var olvyGlobal = 41');
      assert.equal(await evaluate('olvyGlobal + 1'), '{"ok":true,"result":42}');
    });

    it('answers a throw with ok false and the message cut to 500', async () => {
      const cases = [
        { label: 'throw statement', script: 'throw new Error("x".repeat(600))', error: 'x'.repeat(500) },
        { label: 'expression that throws', script: 'null.length', error: "Cannot read properties of null (reading 'length')" },
        { label: 'thrown text', script: 'throw "plain"', error: 'plain' },
      ];
      for (const { label, script, error } of cases) {
        assert.deepEqual(JSON.parse(await evaluate(script)), { ok: false, error }, label);
      }
    });

    it('runs an expression once even when it throws a SyntaxError while running', async () => {
      const answer = JSON.parse(await evaluate("(window.olvyRuns = (window.olvyRuns || 0) + 1, JSON.parse('{'))"));
      assert.equal(answer.ok, false);
      assert.equal(await evaluate('window.olvyRuns'), '{"ok":true,"result":1}');
    });

    it('cuts a result longer than the cap and answers it as a string', async () => {
      const long = JSON.parse(await evaluate('"x".repeat(29999)'));
      assert.deepEqual(Object.keys(long), ['ok', 'truncated', 'result']);
      assert.equal(long.truncated, true);
      assert.equal(long.result, JSON.stringify('x'.repeat(29999)).slice(0, 30000));
      assert.equal(long.result.length, 30000);

      const atCap = JSON.parse(await evaluate('"x".repeat(29998)'));
      assert.deepEqual(atCap, { ok: true, result: 'x'.repeat(29998) });
    });

    it('keeps a hostile text inside its string literal', async () => {
      const answer = JSON.parse(await evaluate('"a"\n); window.olvyEscaped = true; ("'));
      assert.equal(answer.ok, false);
      assert.equal(await evaluate('typeof window.olvyEscaped'), '{"ok":true,"result":"undefined"}');
    });
  });

  describe('library blocks', () => {
    before(() => browser.open(pages.url('blocks.html')));

    const refs = (call) => answer(withBlocks(['ref-library'], call));

    it('keeps one ref per element across calls and forgets a removed one', async () => {
      const refFor = (id) => refs(`__olvyRefFor(document.getElementById('${id}'))`);
      const kept = await refFor('keep');
      assert.match(kept, /^ref_\d+$/);
      assert.equal(await refFor('keep'), kept);
      const other = await refFor('other');
      assert.notEqual(other, kept);

      const doomed = await refFor('doomed');
      assert.equal(await refs(`__olvyByRef('${doomed}') === document.getElementById('doomed')`), true);
      await browser.run("document.getElementById('doomed').remove()");
      assert.equal(await refs(`__olvyByRef('${doomed}')`), null);
      assert.equal(await refs(`__olvyByRef('ref_999999')`), null);
      assert.equal(await refs(`__olvyByRef('__proto__')`), null);
    });

    const pathLabel = (call) => answer(withBlocks(['path-and-label-library'], call));

    it('writes a path that finds the element again', async () => {
      const cases = [
        { label: 'id that needs escaping', target: "document.getElementById('a:b.c')", path: '#a\\:b\\.c' },
        {
          label: 'second of two sibling items',
          target: "document.querySelectorAll('ul.steps li')[1]",
          path: 'html > body > ul > li:nth-of-type(2)',
        },
      ];
      for (const { label, target, path } of cases) {
        assert.equal(await pathLabel(`__olvyPath(${target})`), path, label);
        assert.equal(await pathLabel(`document.querySelector(__olvyPath(${target})) === ${target}`), true, label);
      }
    });

    it('collapses white space in a label and cuts it at 80', async () => {
      assert.equal(await pathLabel("__olvyLabel(document.getElementById('spaced'))"), 'Pay now please');
      const long = await pathLabel("__olvyLabel(document.getElementById('long'))");
      assert.equal(long.length, 80);
      assert.ok(long.startsWith('Aaaaaaaaaa bbbbbbbbbb'), long);
    });

    const finder = (call) => answer(withBlocks(['ref-library', 'finder-library'], call));

    it('finds by visible text the shortest match with a box', async () => {
      assert.equal(await finder("__olvyFind(null, null, '  SAVE ').id"), 'save');
      assert.equal(await finder("__olvyFind(null, null, 'save all').id"), 'save-all');
      assert.equal(await finder("__olvyFind(null, null, 'nothing like it')"), null);
    });

    it('prefers a live ref, then the selector, then the text', async () => {
      const ref = await answer(withBlocks(['ref-library'], "__olvyRefFor(document.getElementById('save-all'))"));
      assert.equal(await finder(`__olvyFind('${ref}', '#keep', 'save').id`), 'save-all');
      assert.equal(await finder(`__olvyFind('ref_999999', '#keep', 'save').id`), 'keep');
      assert.equal(await finder(`__olvyFind('ref_999999', '#missing', 'save').id`), 'save');
      assert.equal(
        await finder("__olvyMissError('ref_1')"),
        'no element matched — that ref may be stale (refs reset when the page navigates); read_web_page again',
      );
      assert.equal(await finder('__olvyMissError(null)'), 'no element matched');
    });

    it('names the reason a field is kept from filling and typing', async () => {
      const cases = [
        { id: 'password', reason: 'a password field' },
        { id: 'expiry', reason: 'a payment card field' },
        { id: 'card', reason: 'a payment card field' },
        { id: 'cvc', reason: 'a payment card field' },
        { id: 'email', reason: null },
      ];
      for (const { id, reason } of cases) {
        const call = `__olvySensitive(document.getElementById('${id}'))`;
        assert.equal(await answer(withBlocks(['sensitive-field-library'], call)), reason, id);
      }
      assert.equal(await answer(withBlocks(['sensitive-field-library'], '__olvySensitive(null)')), null);
    });
  });

  describe('console snippet', () => {
    const read = () => answer(built('console'));

    before(() => browser.open(pages.url('console.html')));

    it('starts the capture on the first read and keeps the newest 200 entries', async () => {
      assert.deepEqual(await read(), {
        ok: true,
        entries: [],
        note: 'console capture just started on this page — only messages from now on are recorded; act, then read again',
      });

      await browser.run("for (let i = 0; i < 205; i++) console.log('m', i, {i})");
      const { ok, entries } = await read();
      assert.equal(ok, true);
      assert.equal(entries.length, 200);
      assert.deepEqual(entries[0], { level: 'log', text: 'm 5 {"i":5}' });
      assert.deepEqual(entries[199], { level: 'log', text: 'm 204 {"i":204}' });

      assert.deepEqual(await read(), { ok: true, entries: [] });
    });

    it('cuts a message to 500 characters and keeps each level', async () => {
      await browser.run("console.warn('w'.repeat(600)); console.error('e'); console.info('i'); console.debug('d')");
      const { entries } = await read();
      assert.deepEqual(entries, [
        { level: 'warn', text: 'w'.repeat(500) },
        { level: 'error', text: 'e' },
        { level: 'info', text: 'i' },
        { level: 'debug', text: 'd' },
      ]);
    });

    it('records an uncaught error as message (file:line) and a rejection', async () => {
      await browser.run('failLater(); Promise.reject(new Error("nope"))');
      const seen = [];
      await browser.runUntil(built('console'), (text) => {
        seen.push(...JSON.parse(text).entries);
        return seen.length >= 2;
      });
      assert.deepEqual(
        seen.map((entry) => entry.text).sort(),
        [`Uncaught Error: boom (${pages.url('console-errors.js')}:3)`, 'Unhandled rejection: Error: nope'],
      );
      assert.ok(seen.every((entry) => entry.level === 'error'));
    });
  });

  describe('navigation and page state', () => {
    it('goes back to the earlier page and says where it came from', async () => {
      await browser.open(pages.url('first.html'));
      await browser.open(pages.url('second.html'));
      assert.deepEqual(await answer(built('go-back')), {
        ok: true,
        from: pages.url('second.html'),
        note: 'going back — wait_for_page, then read_web_page (element refs reset on navigation)',
      });
      const landed = await browser.runUntil(built('load-state'), (text) => JSON.parse(text).url === pages.url('first.html'));
      assert.equal(JSON.parse(landed).title, 'First');
    });

    it('answers the load state of a loaded page', async () => {
      await browser.open(pages.url('tall.html'));
      const text = await browser.run(built('load-state'));
      assert.deepEqual(Object.keys(JSON.parse(text)), ['ready', 'title', 'url']);
      assert.deepEqual(JSON.parse(text), { ready: 'complete', title: 'Tall', url: pages.url('tall.html') });
    });

    it('scrolls by a signed amount and answers the offset and the most it can scroll', async () => {
      await browser.open(pages.url('tall.html'));
      const max = await browser.run('document.documentElement.scrollHeight - innerHeight');
      assert.ok(max > 1200, `the fixture is tall enough (${max})`);
      assert.deepEqual(await answer(built('scroll', 600)), { ok: true, y: 600, max });
      assert.deepEqual(await answer(built('scroll', -200)), { ok: true, y: 400, max });
      assert.deepEqual(await answer(built('scroll', -100000)), { ok: true, y: 0, max });
    });

    it('answers the viewport and the page state', async () => {
      await browser.open(pages.url('tall.html'));
      const size = await browser.run('[innerWidth, innerHeight]');
      assert.deepEqual(await answer(built('viewport')), { ok: true, width: size[0], height: size[1] });

      await browser.run("document.getElementById('focus-me').focus()");
      const state = await answer(built('page-state'));
      assert.deepEqual(state, {
        url: pages.url('tall.html'),
        title: 'Tall',
        active: 'input#focus-me.field wide',
        expanded: 1,
        popups: 3,
        len: await browser.run('document.body.innerText.length'),
      });
    });
  });

  describe('media probe', () => {
    before(() => browser.open(pages.url('media.html')));

    it('answers not playing for a paused video and on any exception', async () => {
      assert.equal(await browser.run(built('media-probe')), '{"playing":false}');
    });

    it('answers playing with the title cut to 120 once the fixture plays', async () => {
      await browser.driver.executeAsyncScript('const done = arguments[0]; startPlaying().then(done, (e) => done(String(e)));');
      const text = await browser.runUntil(built('media-probe'), (t) => JSON.parse(t).playing === true);
      const title = await browser.run('document.title');
      assert.deepEqual(JSON.parse(text), { playing: true, title: title.slice(0, 120) });

      await browser.run("document.getElementById('player').muted = true");
      assert.equal(await browser.run(built('media-probe')), '{"playing":false}');
      await browser.run("document.getElementById('player').muted = false; document.querySelectorAll = () => { throw new Error('broken'); }");
      assert.equal(await browser.run(built('media-probe')), '{"playing":false}');
    });
  });
});
