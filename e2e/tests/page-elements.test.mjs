// The element scripts in headless Chromium, on the exact text the host builds:
// reading and finding controls, acting on them, dialogs, key presses and the
// rect probe, against fixture pages served over loopback HTTP.
import assert from 'node:assert/strict';
import { beforeEach, describe, it } from 'node:test';
import { ScriptThrew } from '../lib/chromium.mjs';
import { built, withBlocks } from '../lib/page-scripts.mjs';
import { chromiumForSuite } from '../lib/suite.mjs';

const sensitiveEnding = " — credentials and payment details are the user's to enter";

describe('element scripts in Chromium', { timeout: 120_000 }, () => {
  let browser;
  let pages;

  chromiumForSuite({
    ready: (started) => {
      ({ browser, pages } = started);
    },
  });

  const answer = async (script) => JSON.parse(await browser.run(script));
  const readPage = () => answer(built('read-page', 15000, 150));
  const reloaded = async () => {
    await browser.run('window.olvyBeforeReload = true; location.reload()').catch(() => {});
    await browser.runUntil(
      "typeof window.olvyBeforeReload === 'undefined' && document.readyState === 'complete'",
      (done) => done === true,
    );
  };

  describe('read_page', () => {
    it('renders headings and script links as text and ignores what is outside main', async () => {
      await browser.open(pages.url('read-intro.html'));
      const page = await readPage();
      assert.equal(page.text, '### Intro\nGo');
      assert.equal(page.note, 'element refs (ref_N) are stable on this page until it navigates; after navigation, read again');
      assert.deepEqual(Object.keys(page), ['title', 'url', 'ready', 'text', 'elements', 'note']);
      assert.deepEqual([page.title, page.url, page.ready], ['Intro', pages.url('read-intro.html'), 'complete']);
    });

    it('walks the body into lines, list items, links and table cells', async () => {
      await browser.open(pages.url('read-controls.html'));
      const page = await readPage();
      assert.equal(page.text, '# Checkout\n\nFill in the form.\n\n- One\n- Two [terms](/terms)\n\nA | B |');
    });

    it('cuts the text at the cap and lists at most the element cap', async () => {
      await browser.open(pages.url('read-controls.html'));
      const page = await answer(built('read-page', 12, 2));
      assert.equal(page.text, '# Checkout');
      assert.equal(page.elements.length, 2);
    });

    it('lists the visible controls as rows and keeps their refs across reads', async () => {
      await browser.open(pages.url('read-controls.html'));
      const first = await readPage();
      const byId = Object.fromEntries(first.elements.map((row) => [row.selector, row]));
      assert.deepEqual(byId['html > body > ul > li:nth-of-type(2) > a'], {
        ref: byId['html > body > ul > li:nth-of-type(2) > a'].ref,
        tag: 'a',
        text: 'terms',
        selector: 'html > body > ul > li:nth-of-type(2) > a',
        href: '/terms',
      });
      assert.deepEqual(Object.keys(byId['#save']), ['ref', 'tag', 'type', 'text', 'selector']);
      assert.equal(byId['#save'].type, 'submit');
      assert.ok(byId['#thin'], 'zero width with a height is listed');
      assert.equal(byId['#none'], undefined, 'zero width and zero height is not');

      const second = await readPage();
      assert.deepEqual(
        second.elements.map((row) => row.ref),
        first.elements.map((row) => row.ref),
      );
    });

    it('leaves out the value of password and payment-card fields', async () => {
      await browser.open(pages.url('read-controls.html'));
      await browser.run(
        "document.getElementById('card').value = '4111111111111111'; document.getElementById('code').value = '123'",
      );
      const rows = Object.fromEntries((await readPage()).elements.map((row) => [row.selector, row]));
      const values = Object.fromEntries(
        ['#name', '#pw', '#card', '#code', '#month', '#size'].map((id) => [id, rows[id].value]),
      );
      assert.deepEqual(values, {
        '#name': 'Ada',
        '#pw': undefined,
        '#card': undefined,
        '#code': undefined,
        '#month': undefined,
        '#size': 'M',
      });
    });

    it('treats an old ref as stale after a reload, and falls through to the visible text', async () => {
      await browser.open(pages.url('read-controls.html'));
      const save = (await readPage()).elements.find((row) => row.selector === '#save');
      await reloaded();
      assert.deepEqual(await answer(built('click', '--ref', save.ref)), {
        ok: false,
        error: 'no element matched — that ref may be stale (refs reset when the page navigates); read_web_page again',
      });
      const clicked = await answer(built('click', '--ref', save.ref, '--text', 'Save'));
      assert.equal(clicked.ok, true);
      assert.equal(clicked.clicked, 'Save');
    });
  });

  describe('find_elements', () => {
    beforeEach(() => browser.open(pages.url('find.html')));
    const find = (query) => answer(built('find-elements', query, 20));

    it('matches every word when no control holds the whole phrase', async () => {
      const found = await find('save button');
      assert.equal(found.ok, true);
      assert.deepEqual(found.matches.map((row) => row.text), ['Save']);
      assert.equal(found.note, 'matched every word of the query, not the exact phrase');
    });

    it('answers a stop word alone only from controls that hold it', async () => {
      const found = await find('button');
      assert.deepEqual(found.matches.map((row) => row.text), ['×']);
      assert.equal(found.note, undefined);

      await browser.run("document.querySelector('[aria-label=\"Close button\"]').remove()");
      assert.deepEqual(await find('button'), {
        ok: false,
        error: 'nothing matched — read_web_page lists every interactive element',
      });
    });

    it('offers the closest 8 as candidates when no control holds every word', async () => {
      const found = await find('alpha beta gamma');
      assert.equal(found.ok, false);
      assert.equal(
        found.error,
        'nothing matched the whole query — the closest controls are in candidates; act on one of their refs if it is the one you meant',
      );
      assert.deepEqual(
        found.candidates.map((row) => row.text),
        ['alpha 1', 'alpha 2', 'alpha 3', 'alpha 4', 'alpha 5', 'alpha 6', 'alpha 7', 'alpha 8'],
      );
    });

    it('asks for a query when it is blank', async () => {
      assert.deepEqual(await find('   '), { ok: false, error: 'give a query to find' });
    });
  });

  describe('acting on elements', () => {
    beforeEach(() => browser.open(pages.url('actions.html')));
    const events = () => browser.run('window.events.splice(0)');

    it('clicks and answers the description with clicked', async () => {
      const clicked = await answer(built('click', '--selector', '#press'));
      assert.deepEqual(Object.keys(clicked), ['label', 'role', 'tag', 'type', 'rect', 'ok', 'clicked']);
      assert.equal(clicked.clicked, 'Press me');
      assert.deepEqual(await events(), ['click']);
      assert.deepEqual(await answer(built('click', '--selector', '#missing')), { ok: false, error: 'no element matched' });
    });

    it('hovers with six events in order, bubbling except the two enter events', async () => {
      await events();
      const hovered = await answer(built('hover', '--selector', '#hover-target'));
      assert.deepEqual(hovered, {
        ok: true,
        hovered: 'Hover here',
        note: 'synthetic hover — JS-driven menus and tooltips open; a CSS-only :hover state does not',
      });
      assert.deepEqual(await events(), [
        'pointerover bubbles=true',
        'pointerover reached outer',
        'pointerenter bubbles=false',
        'pointermove bubbles=true',
        'pointermove reached outer',
        'mouseover bubbles=true',
        'mouseover reached outer',
        'mouseenter bubbles=false',
        'mousemove bubbles=true',
        'mousemove reached outer',
      ]);
    });

    it('describes without clicking', async () => {
      const described = await answer(built('describe', '--selector', '#press'));
      assert.deepEqual(Object.keys(described), ['label', 'role', 'tag', 'type', 'rect', 'ok']);
      assert.equal(described.tag, 'button');
      assert.equal(described.type, 'submit');
      assert.deepEqual(await events(), []);
    });

    it('selects an option with a change event and no input event', async () => {
      const ref = await answer(
        withBlocks(['ref-library'], "__olvyRefFor(document.body.appendChild(document.createElement('select')))"),
      );
      await browser.run('document.body.lastElementChild.remove()');
      const cases = [
        { args: ['a', '--ref', ref], answer: { ok: false, error: 'no select matched — that ref may be stale; read_web_page again' } },
        { args: ['a', '--selector', '#not-select'], answer: { ok: false, error: 'no select matched' } },
        { args: ['Cherry', '--selector', '#fruit'], answer: { ok: false, error: 'no option matched' } },
        { args: ['Banana', '--selector', '#fruit'], answer: { ok: true, selected: 'Banana' } },
      ];
      for (const { args, answer: expected } of cases) {
        assert.deepEqual(await answer(built('select-option', ...args)), expected, args.join(' '));
      }
      assert.deepEqual(await events(), ['change b']);
    });

    it('refuses password and card fields and fills the rest through the prototype setter', async () => {
      const fields = [
        { selector: '#pw', value: 'hunter2' },
        { selector: '#cc', value: '4111111111111111' },
        { selector: '#cardno', value: '4111111111111111' },
        { selector: '#name', value: 'Grace' },
        { ref: 'ref_999999', value: 'x' },
        { value: 'x' },
      ];
      assert.deepEqual(await answer(built('fill-fields', JSON.stringify(fields))), [
        { selector: '#pw', ok: false, error: `refused: a password field${sensitiveEnding}` },
        { selector: '#cc', ok: false, error: `refused: a payment card field${sensitiveEnding}` },
        { selector: '#cardno', ok: false, error: `refused: a payment card field${sensitiveEnding}` },
        { selector: '#name', ok: true },
        { selector: 'ref_999999', ok: false, error: 'not found — that ref may be stale; read_web_page again' },
        { selector: '(no target)', ok: false, error: 'not found' },
      ]);
      const values = await browser.run("['pw', 'cc', 'cardno', 'name'].map((id) => document.getElementById(id).value)");
      assert.deepEqual(values, ['', '', '', 'Grace']);
      assert.deepEqual(await events(), ['name changed to Grace']);
    });

    it('sets a checkbox, fills the input inside a combobox and stops at an invalid selector', async () => {
      const filled = await answer(
        built('fill-fields', JSON.stringify([{ selector: '#agree', value: 'true' }, { selector: '#combo', value: 'Lisbon' }])),
      );
      assert.deepEqual(filled, [
        { selector: '#agree', ok: true, kind: 'checkbox', want: true, checked: true, label: 'on', role: '', tag: 'input' },
        { selector: '#combo', ok: true },
      ]);
      assert.equal(await browser.run("document.getElementById('combo-input').value"), 'Lisbon');

      const invalid = JSON.stringify([{ selector: '#name', value: 'first' }, { selector: '##', value: 'x' }]);
      await assert.rejects(browser.run(built('fill-fields', invalid)), ScriptThrew);
    });

    it('arms dismissal for anything but exactly accept and hands over what was seen', async () => {
      const dismissing = await answer(built('handle-dialog', 'Accept'));
      assert.deepEqual(dismissing, {
        ok: true,
        armed: 'dismiss',
        seen: [],
        note: 'dialogs on this page now auto-answer; navigation resets this — re-arm after navigating',
      });
      assert.deepEqual(await browser.run("[confirm('Delete?'), prompt('Name?', 'x')]"), [false, null]);

      const accepting = await answer(built('handle-dialog', 'accept', '--prompt', 'Ada'));
      assert.equal(accepting.armed, 'accept');
      assert.deepEqual(accepting.seen, [
        { type: 'confirm', message: 'Delete?', accepted: false },
        { type: 'prompt', message: 'Name?', answered: false },
      ]);
      assert.deepEqual(await browser.run("[confirm('Sure?'), prompt('Name?', 'x'), alert('x'.repeat(400))]"), [true, 'Ada', null]);

      const again = await answer(built('handle-dialog', 'accept'));
      assert.deepEqual(again.seen, [
        { type: 'confirm', message: 'Sure?', accepted: true },
        { type: 'prompt', message: 'Name?', answered: true },
        { type: 'alert', message: 'x'.repeat(300) },
      ]);
      assert.deepEqual(await browser.run("prompt('Name?', 'fallback')"), 'fallback');
    });
  });

  describe('rect probe', () => {
    beforeEach(() => browser.open(pages.url('actions.html')));

    it('answers the rounded centre after scrolling the element into view', async () => {
      const probe = await answer(built('rect-probe', '--selector', '#far'));
      const centre = await browser.run(
        "(() => { const r = document.getElementById('far').getBoundingClientRect(); return [Math.round(r.left + r.width / 2), Math.round(r.top + r.height / 2)]; })()",
      );
      assert.deepEqual(probe, { ok: true, x: centre[0], y: centre[1], label: 'Far away' });
      assert.ok(await browser.run('scrollY > 0'), 'the page scrolled');
      assert.ok(centre[1] > 0 && centre[1] < (await browser.run('innerHeight')));
    });

    it('finds by text or a live ref and never issues refs', async () => {
      assert.equal((await answer(built('rect-probe', '--ref', 'ref_1', '--text', 'far away'))).label, 'Far away');
      assert.equal(await browser.run("typeof window.__olvyRefStore"), 'undefined');

      const ref = await answer(withBlocks(['ref-library'], "__olvyRefFor(document.getElementById('press'))"));
      assert.equal((await answer(built('rect-probe', '--ref', ref))).label, 'Press me');
      assert.equal(await browser.run('window.__olvyRefStore.n'), 1);
    });

    it('says when nothing matched and when the element has no box', async () => {
      assert.deepEqual(await answer(built('rect-probe', '--selector', '#missing')), { ok: false, error: 'no element matched' });
      assert.deepEqual(await answer(built('rect-probe', '--selector', '#nothing')), {
        ok: false,
        error: 'element is not visible',
      });
      await assert.rejects(browser.run(built('rect-probe', '--selector', '##')), ScriptThrew);
    });
  });

  describe('key presses', () => {
    beforeEach(() => browser.open(pages.url('keys.html')));
    const press = (keys) => answer(built('key-press', JSON.stringify(keys)));
    const keyLog = () => browser.run('window.keyLog.splice(0)');

    it('sends named keys with their key codes and types single characters', async () => {
      await browser.run("document.getElementById('name').focus()");
      const pressed = await press(['F12', 'a', 'shift+B', 'Enter']);
      assert.equal(pressed.ok, true);
      assert.deepEqual(await keyLog(), [
        'F12 F12 123 123 shift=false ctrl=false',
        'a KeyA 65 65 shift=false ctrl=false',
        'B KeyB 66 66 shift=true ctrl=false',
        'Enter Enter 13 13 shift=false ctrl=false',
      ]);
      assert.equal(await browser.run("document.getElementById('name').value"), 'aB');
    });

    it('reports unknown keys and reloads only after answering', async () => {
      await browser.run('window.olvyBeforeReload = true');
      assert.deepEqual(await press(['F12', 'nonsense', 'cmd+r']), {
        ok: false,
        keys: [
          { key: 'F12', ok: true },
          { key: 'nonsense', ok: false, error: 'unknown key' },
          { key: 'cmd+r', ok: true, reloaded: true },
        ],
        note: 'synthetic key events — a control that only accepts trusted input may ignore them; for filling fields use fill_web_form',
      });
      await browser.runUntil("typeof window.olvyBeforeReload === 'undefined'", (gone) => gone === true);
    });

    it('refuses printable keys into a password field', async () => {
      await browser.run("document.getElementById('pw').focus()");
      const refusal = `refused: typing into a password field${sensitiveEnding}`;
      assert.deepEqual((await press(['a', 'shift+a', 'ctrl+a'])).keys, [
        { key: 'a', ok: false, error: refusal },
        { key: 'shift+a', ok: false, error: refusal },
        { key: 'ctrl+a', ok: true },
      ]);
      assert.deepEqual(await keyLog(), ['a KeyA 65 65 shift=false ctrl=true']);
      assert.equal(await browser.run("document.getElementById('pw').value"), '');
    });

    it('asks for at least one key', async () => {
      assert.deepEqual(await press([]), { ok: false, error: 'give at least one key to press' });
    });
  });
});
