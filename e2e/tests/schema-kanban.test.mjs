// A kanban board in a custom widget, driven with the real pointer: a dashboard
// stored through the API holds a card with a board over a collection; opened
// from the top strip, a short press opens a card's details, a drag moves a card
// to another column and writes it back, and a refused write puts the card back
// with a notice. The mid-drag screenshot goes to build/screenshots/.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { Origin } from 'selenium-webdriver/lib/input.js';
import { asOtherDevice, journalOf } from '../lib/cloud.mjs';
import { dragAcross, openView, saveScreenshotAfterPaint, signInThroughPage } from '../lib/page.mjs';
import { systemForSuite } from '../lib/suite.mjs';
import { until } from '../lib/system.mjs';

const ada = { email: 'ada@harbour.test', password: 'standin-ada-2030' };

const tasks = [
  { id: 'r1', data: { title: 'Paint the hull', status: 'Todo', owner: 'Ada' } },
  { id: 'r2', data: { title: 'Check the moorings', status: 'Todo', owner: 'Grace' } },
];
const card = {
  id: 'card-board',
  type: 'schema',
  title: 'Harbour work',
  config: {
    schema: {
      blocks: [
        {
          type: 'kanban',
          dataBinding: { sourceType: 'collection', sourceId: 'collection:tasks' },
          groupField: 'status',
          columns: ['Todo', 'Doing', 'Done'],
          titleField: 'title',
          subtitleField: 'owner',
        },
      ],
    },
  },
};

describe('a kanban board on a dashboard', { timeout: 300_000 }, () => {
  let driver;
  const system = systemForSuite({ cloud: true, keyring: true }, { ready: (started) => void (driver = started.driver) });

  /** The board as the page shows it: each column's card ids, and whether a popover is open. */
  const boardState = () =>
    driver.executeScript(
      `const columns = {};
       for (const column of document.querySelectorAll('[data-card="card-board"] [data-column]')) {
         columns[column.getAttribute('data-column')] = [...column.querySelectorAll('[data-card-id]')].map((c) => c.getAttribute('data-card-id'));
       }
       return { columns, popover: document.querySelector('[data-record-popover]') !== null };`,
    );

  /** The centre of what `selector` finds, in page pixels. */
  const centreOf = (selector) =>
    driver.executeScript(
      `const box = document.querySelector(arguments[0]).getBoundingClientRect();
       return { x: box.left + box.width / 2, y: box.top + box.height / 2 };`,
      selector,
    );

  const writes = () => journalOf(system).entries('dataRecords.update');

  it('opens details on a short press, moves a dragged card, and puts a card back when the write is refused', async () => {
    await system.cloud('PUT', '/data-collections/tasks', { records: tasks });
    const made = await asOtherDevice(ada, 'POST', '/dashboards', { name: 'Harbour work', cards: [card] });
    assert.equal(made.status, 201);

    await signInThroughPage(driver, ada);
    await openView(driver, 'Harbour work');
    await until(
      'the board with both cards under Todo',
      async () => {
        const state = await boardState();
        return state.columns.Todo?.length === 2 ? state : null;
      },
      30_000,
    );
    await driver.executeScript(
      "document.querySelector('[data-card=\"card-board\"]').scrollIntoView({ block: 'center' })",
    );

    // Four pixels is a press: the details open and nothing is written.
    const r1 = await centreOf('[data-card-id="r1"]');
    await dragAcross(driver, r1, { x: r1.x + 4, y: r1.y });
    await until('the details of the pressed card', async () => (await boardState()).popover || null, 10_000);
    assert.match(
      await driver.executeScript("return document.querySelector('[data-record-popover]').textContent"),
      /Paint the hull/,
    );
    await driver.executeScript("document.querySelector('[data-popover-backdrop]').click()");
    await until('the details closed', async () => !(await boardState()).popover || null, 10_000);

    // Past the threshold it is a drag: within its own column it opens nothing and writes nothing. (The
    // pointer lands in the zoomed view's own pixels, so the page sees a few pixels' move a pixel off.)
    await dragAcross(driver, r1, { x: r1.x + 8, y: r1.y });
    assert.deepEqual(await boardState(), { columns: { Todo: ['r1', 'r2'], Doing: [], Done: [] }, popover: false });
    assert.deepEqual(await writes(), []);

    // Dragged onto "Done": the card moves at once and the record is written with its new column.
    // Where the page last saw the pointer, to place the ghost against.
    await driver.executeScript(
      "window.addEventListener('pointermove', (event) => { window.__pointerAt = [event.clientX, event.clientY]; }, true)",
    );
    const done = await centreOf('[data-column="Done"]');
    const zoom = await driver.executeScript('return window.outerWidth / window.innerWidth');
    const at = ({ x, y }) => ({ origin: Origin.VIEWPORT, x: Math.round(x * zoom), y: Math.round(y * zoom) });
    const midway = { x: (r1.x + done.x) / 2, y: (r1.y + done.y) / 2 + 30 };
    await driver
      .actions()
      .move(at(r1))
      .press()
      .move({ ...at({ x: r1.x + 10, y: r1.y }), duration: 40 })
      .move({ ...at(midway), duration: 40 })
      .perform();
    const ghost = await until(
      'the ghost following the pointer',
      () =>
        driver.executeScript(
          `const ghost = document.querySelector('[data-drag-ghost]');
           if (!ghost) return null;
           const box = ghost.getBoundingClientRect();
           const [x, y] = window.__pointerAt;
           return { text: ghost.textContent, left: Math.round(box.left - x), top: Math.round(box.top - y) };`,
        ),
      10_000,
    );
    assert.deepEqual(ghost, { text: 'Paint the hull', left: -60, top: -16 });
    await saveScreenshotAfterPaint(driver, 'schema-kanban-drag');
    await driver
      .actions()
      .move({ ...at(done), duration: 40 })
      .release()
      .perform();
    await until('r1 under Done', async () => ((await boardState()).columns.Done?.includes('r1') ? true : null), 10_000);
    const written = await until(
      'the move written',
      async () => ((await writes()).length === 1 ? await writes() : null),
      10_000,
    );
    assert.deepEqual(
      written.map((entry) => [entry.method, entry.path, entry.body, entry.status]),
      [['PATCH', '/data-records/r1', { data: { status: 'Done' } }, 200]],
    );

    // A refused write: the card goes back under "Todo" and the notice says so.
    await system.cloud('POST', '/fail-next', { operation: 'dataRecords.update' });
    const r2 = await centreOf('[data-card-id="r2"]');
    await dragAcross(driver, r2, await centreOf('[data-column="Done"]'));
    const summary = "Couldn't move that card. It's back where it was — try again.";
    await until(
      'the refusal noticed',
      async () =>
        (
          await driver.executeScript('return (globalThis.__notifStore?.notifications ?? []).map((n) => n.summary)')
        ).includes(summary) || null,
      10_000,
    );
    await until(
      'r2 back under Todo',
      async () => {
        const state = await boardState();
        return state.columns.Todo?.includes('r2') && !state.columns.Done?.includes('r2') ? state : null;
      },
      10_000,
    );
    // A refusal is journalled before the body is read.
    const refused = (await writes()).map((entry) => [entry.path, entry.status]);
    assert.deepEqual(refused, [
      ['/data-records/r1', 200],
      ['/data-records/r2', 500],
    ]);
  });
});
