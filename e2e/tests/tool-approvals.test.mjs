// A companion asks before running tools, as a new user meets it: the cards
// under the voice pill, answered with a click or resolved from the cloud; the
// same frame for this Mac's consent cards and the notice that the 3D world is
// off; and toasts for finished tasks, each in its own place, with the page
// below them still taking clicks between them.
import assert from 'node:assert/strict';
import { join } from 'node:path';
import { describe, it } from 'node:test';
import { By, Key, Origin } from 'selenium-webdriver';
import { appOrigin, clickOn, saveScreenshot, signInThroughPage } from '../lib/page.mjs';
import { systemForSuite } from '../lib/suite.mjs';
import { root, sleep, until } from '../lib/system.mjs';
import { journalOf, untilCloudActionsListen } from '../lib/cloud.mjs';

// The stand-in's seeded user (cloud-standin/README.md).
const user = { email: 'ada@harbour.test', password: 'standin-ada-2030' };
// Sketchbook sits below the middle of the right monitor, towards its left.
const clickSketchbook = { verb: 'click_at', args: { monitor: 'right', nx: 0.265, ny: 0.787 }, helper_name: 'Pax' };
const clicked = 'Clicked at 26% across, 79% down monitor 2 (right) in Sketchbook.';

const cardsScript = `return [...document.querySelectorAll('[data-testid="approval-stack"] [role="alertdialog"]')]
  .map((card) => ({ name: card.getAttribute('aria-label'), text: card.innerText, state: card.dataset.state }));`;
const moreScript = `const stack = document.querySelector('[data-testid="approval-stack"]');
  const more = stack && [...stack.querySelectorAll('p')].find((p) => /^\\+\\d+ more$/.test(p.textContent));
  return more ? more.textContent : null;`;

describe('tool approvals', { timeout: 240_000 }, () => {
  let driver;

  const system = systemForSuite(
    {
      cloud: true,
      keyring: true,
      extraEnv: { OLVY_SCENARIO: join(root, 'tests/scenarios/two_monitors_pointer.json') },
    },
    { ready: signIn },
  );

  async function signIn(started) {
    driver = started.driver;
    await signInThroughPage(driver, user);
    // The action bridge keeps a stream of its own; the chat opens its one once the histories are read.
    await until(
      'the histories read',
      async () => ((await journal.entries('conversations.listMessages')).length >= 2 ? true : null),
      20_000,
    );
    await until(
      'both tenant streams',
      async () => ((await system.cloud('GET', '/streams?stream=tenant')).open >= 2 ? true : null),
      20_000,
    );
    await untilCloudActionsListen(system);
  }

  const cards = () => driver.executeScript(cardsScript);
  const journal = journalOf(system);

  async function push(event, data) {
    const pushed = await system.cloud('POST', '/streams/push', { event, data });
    assert.ok(pushed.delivered >= 1, `the ${event} reached the page (${JSON.stringify(pushed)})`);
  }

  async function press(element) {
    await driver.executeScript('arguments[0].scrollIntoView({ block: "center" });', element);
    await clickOn(driver, element);
  }

  const ask = (n) =>
    push('tool_approval_request', {
      approval_id: `ap-${n}`,
      // Olvy leads the world's roster and is in focus; Pax is not.
      helper_name: 'Pax',
      tool_name: 'GMAIL_SEND_EMAIL',
      display_detail: `subject=Note ${n}`,
    });

  it('stacks three of four requests, answers the first, and closes one resolved in the cloud', async () => {
    for (const n of [1, 2, 3, 4]) await ask(n);
    const shown = await until(
      'three cards',
      async () => {
        const now = await cards();
        return now.length === 3 ? now : null;
      },
      20_000,
    );
    assert.deepEqual(
      shown.map((card) => card.name),
      [1, 2, 3].map(() => 'Pax — Requesting permission to gmail send email'),
    );
    assert.match(shown[0].text, /Approve/);
    assert.match(shown[0].text, /Deny/);
    assert.equal(await driver.executeScript(moreScript), '+1 more');
    const stackHeight = await driver.executeScript(
      `return getComputedStyle(document.documentElement).getPropertyValue('--approval-stack-h').trim();`,
    );
    assert.match(stackHeight, /^\d+(\.\d+)?px$/);
    assert.ok(Number.parseFloat(stackHeight) > 3 * 90, `the published height covers three cards (${stackHeight})`);
    await saveScreenshot(driver, 'approval-stack');

    // Enter in the chat's field while the cards show answers none of them.
    const field = await driver.findElement(By.css('form[aria-label="Send a message"] textarea[name="message"]'));
    await press(field);
    await field.sendKeys('hello there', Key.ENTER);
    await until('the message sent', async () => (await journal.entries('conversations.sendMessage')).length >= 1, 10_000);
    assert.deepEqual(await journal.entries('toolApprovals.answer'), []);
    assert.equal((await cards()).length, 3);

    const first = (await driver.findElements(By.css('[data-testid="approval-stack"] [role="alertdialog"]')))[0];
    await press(await first.findElement(By.xpath('.//button[normalize-space()="Approve"]')));
    await until('"Approved" on the first card', async () => (await cards())[0]?.text.includes('Approved'), 10_000);
    const approvedAt = Date.now();
    const answers = await journal.entries('toolApprovals.answer');
    assert.deepEqual(
      answers.map((entry) => [entry.method, entry.path, entry.body, entry.status]),
      [['POST', '/tool-approvals/ap-1', { approved: true }, 200]],
    );
    const after = await until(
      'the first card to leave',
      async () => {
        const now = await cards();
        return now.length > 0 && now[0].name && !now.some((card) => card.text.includes('Approved')) ? now : null;
      },
      10_000,
    );
    const waited = Date.now() - approvedAt;
    assert.ok(waited >= 1_500 && waited < 5_000, `the card left about 2 s after its answer (${waited} ms)`);
    assert.equal(after.length, 3, 'the fourth card came into view');
    assert.equal(await driver.executeScript(moreScript), null);

    await push('tool_approval_resolved', { approval_id: 'ap-2', approved: true });
    await until('the resolved card to close', async () => (await cards()).length === 2, 10_000);
    assert.deepEqual((await journal.entries('toolApprovals.answer')).length, 1, 'the cloud resolution sent no answer');

    // The last two are settled from the cloud too, leaving the stack empty.
    await push('tool_approval_resolved', { approval_id: 'ap-3', approved: false });
    await push('tool_approval_resolved', { approval_id: 'ap-4', approved: true });
    await until('the stack to empty', async () => (await cards()).length === 0, 10_000);
    assert.equal(
      await driver.executeScript(
        `return getComputedStyle(document.documentElement).getPropertyValue('--approval-stack-h').trim();`,
      ),
      '0px',
    );
  });

  it('shows a finished task as a toast', async () => {
    await push('task_completed', {
      task_id: 't-1',
      companion_name: 'Juno',
      companion_id: 'h-juno',
      result_summary: 'the tide tables are in',
    });
    const toast = await until(
      'the toast',
      async () => (await driver.findElements(By.css('[data-notification-id="complete-t-1"]')))[0],
      10_000,
    );
    // Shown once it has slid in.
    await until(
      'the toast in place',
      () =>
        driver.executeScript(
          `const li = arguments[0].closest('li');
           return li && li.dataset.mounted === 'true' && getComputedStyle(li).opacity === '1' || null;`,
          toast,
        ),
      5_000,
    );
    await sleep(600);
    const text = await driver.executeScript('return arguments[0].innerText', toast);
    assert.match(text, /JUNO/);
    assert.match(text, /done/);
    assert.match(text, /Juno finished: the tide tables are in/);
    assert.match(text, /\b\d{2}:\d{2}\b/);
    assert.equal((await toast.findElements(By.css('button[aria-label="Clear notification"]'))).length, 1);
    await saveScreenshot(driver, 'toast');
    await press(await toast.findElement(By.css('button[aria-label="Clear notification"]')));
    await until(
      'the toast to go',
      async () => (await driver.findElements(By.css('[data-notification-id="complete-t-1"]'))).length === 0,
      10_000,
    );
  });

  it('lays four toasts out one under another, 6 px apart, and lets a click through the gap', async () => {
    const ids = ['t-2', 't-3', 't-4', 't-5'];
    for (const id of ids) await push('task_completed', { task_id: id, companion_name: 'Pax', companion_id: 'h-pax' });
    const boxesScript = `return arguments[0].map((id) => {
        const card = document.querySelector('[data-notification-id="complete-' + id + '"]');
        const li = card && card.closest('li');
        if (!li || li.dataset.mounted !== 'true' || getComputedStyle(li).opacity !== '1') return null;
        const box = card.getBoundingClientRect();
        return { top: box.top, bottom: box.bottom, left: box.left, width: box.width };
      });`;
    // Settled: every toast shown and the gaps no longer moving.
    let last = null;
    const boxes = await until(
      'four toasts in place',
      async () => {
        const now = await driver.executeScript(boxesScript, ids);
        if (now.some((box) => box === null)) return null;
        const same = last !== null && JSON.stringify(last) === JSON.stringify(now);
        last = now;
        return same ? now : null;
      },
      20_000,
    );
    // Newest on top.
    const order = [...boxes].reverse();
    for (const [i, box] of order.entries()) {
      assert.ok(Math.abs(box.width - 320) < 0.5, `toast ${i} is ${box.width} px wide`);
      assert.ok(Math.abs(box.left - order[0].left) < 0.5, `toast ${i} stands in the column`);
      if (i > 0) {
        const gap = box.top - order[i - 1].bottom;
        assert.ok(Math.abs(gap - 6) < 1, `the gap above toast ${i} is ${gap} px`);
      }
    }
    // A page control under the gap between the first two toasts takes the click.
    const gapY = (order[0].bottom + order[1].top) / 2;
    const x = order[0].left + 160;
    await driver.executeScript(
      `const button = document.createElement('button');
       button.id = 'under-the-toasts';
       button.textContent = 'under';
       Object.assign(button.style, { position: 'fixed', left: (arguments[0] - 100) + 'px', top: (arguments[1] - 20) + 'px',
         width: '200px', height: '40px', zIndex: 50 });
       button.addEventListener('click', () => { button.dataset.clicked = 'yes'; });
       document.body.append(button);`,
      x,
      gapY,
    );
    const zoom = await driver.executeScript('return window.outerWidth / window.innerWidth');
    await driver
      .actions()
      .move({ origin: Origin.VIEWPORT, x: Math.round(x * zoom), y: Math.round(gapY * zoom) })
      .click()
      .perform();
    await until(
      'the click on the page under the gap',
      () => driver.executeScript("return document.getElementById('under-the-toasts').dataset.clicked === 'yes' || null"),
      5_000,
    );
    await driver.executeScript("document.getElementById('under-the-toasts').remove()");
    for (const id of ids) {
      const card = await driver.findElement(By.css(`[data-notification-id="complete-${id}"]`));
      await press(await card.findElement(By.css('button[aria-label="Clear notification"]')));
      await until(
        `toast ${id} to go`,
        async () => (await driver.findElements(By.css(`[data-notification-id="complete-${id}"]`))).length === 0,
        10_000,
      );
    }
  });

  it('draws this Mac\'s consent card in the same frame, and "Allow" lets the click through', async () => {
    const issued = await system.cloud('POST', '/local-actions', clickSketchbook);
    assert.ok(issued.delivered >= 1);
    const card = await until(
      'the consent card',
      async () => (await driver.findElements(By.css('[data-testid="approval-stack"] [role="alertdialog"]')))[0],
      20_000,
    );
    assert.match(await card.getAttribute('aria-label'), /^Pax — Pax wants to control Sketchbook/);
    const buttons = await card.findElements(By.css('button'));
    const labels = await Promise.all(buttons.map((button) => button.getText()));
    assert.deepEqual(labels, ['Allow', 'Not now']);
    await press(await card.findElement(By.css('button[aria-label="Allow Pax to use Sketchbook"]')));
    const action = await until(
      'the click',
      async () => {
        const { actions } = await system.cloud('GET', '/local-actions');
        const done = actions.find((a) => a.request_id === issued.request_id);
        return done?.status === 'done' ? done : null;
      },
      30_000,
    );
    assert.deepEqual({ result: action.result, error: action.error }, { result: clicked, error: null });
  });

  it('shows the notice that the 3D world is off in the card frame, until "Got it"', async () => {
    await driver.get(`${appOrigin}/?webgl=off`);
    const notice = await until(
      'the notice',
      async () => (await driver.findElements(By.css('[role="alertdialog"][aria-label^="The 3D world is off — "]')))[0],
      20_000,
    );
    await driver.executeScript('arguments[0].scrollIntoView({ block: "center" });', notice);
    await sleep(400);
    await saveScreenshot(driver, 'world-notice-frame');
    const buttons = await notice.findElements(By.css('button'));
    const labels = await Promise.all(buttons.map((button) => button.getAttribute('textContent')));
    assert.deepEqual(labels, ['Got it']);
    await press(buttons[0]);
    await until(
      'the notice to go',
      async () =>
        (await driver.findElements(By.css('[role="alertdialog"][aria-label^="The 3D world is off — "]'))).length === 0,
      10_000,
    );
  });
});
