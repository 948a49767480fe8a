// A canvas board as a new user meets it: opened from the top strip, two notes
// added with "+", moved apart and joined by dragging from a dot, the wheel
// zooming about the pointer, two changes undone with the keyboard, and the
// saved board shown again after a reload. Screenshots go to build/screenshots/.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { By, Key, Origin } from 'selenium-webdriver';
import { asOtherDevice, journalOf } from '../lib/cloud.mjs';
import { clickOn, dragAcross, openView, saveScreenshotAfterPaint, signInThroughPage } from '../lib/page.mjs';
import { systemForSuite } from '../lib/suite.mjs';
import { until } from '../lib/system.mjs';

const ada = { email: 'ada@harbour.test', password: 'standin-ada-2030' };
const board = '[aria-label="Canvas"]';
const web = 'https://charts.harbour.test/moorings';
const items = [
  { id: 'item-1-aaaa', source: 'integration', name: 'Passwords', url: 'file:///etc/passwd' },
  { id: 'item-2-bbbb', source: 'integration', name: 'Mooring chart', url: web },
];
// Each case's board, made before the page loads: the strip lists the dashboards it found then.
const boards = [
  { name: 'Boat board', view_type: 'canvas', cards: { nodes: [], edges: [] } },
  { name: 'Drop board', view_type: 'canvas', cards: { nodes: [], edges: [] } },
  {
    name: 'Item board',
    view_type: 'canvas',
    cards: {
      nodes: [{ id: 'list', type: 'file', x: 0, y: 0, width: 300, height: 220, content: '', title: 'Charts', items }],
      edges: [],
    },
  },
];

describe('a canvas board', { timeout: 300_000 }, () => {
  let driver;
  // Each board's id, by name.
  const boardIds = {};
  const system = systemForSuite(
    { cloud: true, keyring: true },
    {
      ready: async (started) => {
        driver = started.driver;
        for (const made of boards) {
          const answer = await asOtherDevice(ada, 'POST', '/dashboards', made);
          assert.equal(answer.status, 201, `${made.name} made`);
          boardIds[made.name] = (await answer.json()).id;
        }
      },
    },
  );

  const saves = () => journalOf(system).entries('dashboards.updateCanvas');
  const nodeIds = () =>
    driver.executeScript("return [...document.querySelectorAll('[data-node-id]')].map((n) => n.dataset.nodeId)");
  const boxOf = (css) =>
    driver.executeScript(
      `const box = document.querySelector(arguments[0])?.getBoundingClientRect();
       return box ? { x: box.left, y: box.top, width: box.width, height: box.height } : null;`,
      css,
    );
  const centre = (box) => ({ x: box.x + box.width / 2, y: box.y + box.height / 2 });
  const zoomLabel = () =>
    driver.executeScript("return document.querySelector('[data-zoom-label]')?.textContent ?? null");
  /** Waits for the board of that name, loaded and alone: the one shown before leaves as it comes. */
  const untilBoard = (name) =>
    until(
      `the ${name}`,
      () =>
        driver.executeScript(
          `const shown = document.querySelectorAll(arguments[0]);
           return shown.length === 1 && shown[0].dataset.canvas === arguments[1] && shown[0].getAttribute('aria-busy') === 'false';`,
          board,
          boardIds[name],
        ),
      30_000,
    );
  const lastSaveWhere = (what, holds) =>
    until(
      what,
      async () => {
        const entries = await saves();
        const last = entries.at(-1);
        return last && last.status === 200 && holds(last.body) ? last.body : null;
      },
      20_000,
    );

  async function addText() {
    const count = (await nodeIds()).length;
    await clickOn(driver, await driver.findElement(By.css('button[aria-label="Add node"]')));
    await clickOn(driver, await driver.findElement(By.xpath('//*[@role="menu"]//button[normalize-space()="Text"]')));
    await until('the new note', async () => (await nodeIds()).length === count + 1, 10_000);
  }

  it('joins two new notes, zooms about the pointer, undoes two changes and shows the saved board after a reload', async () => {
    await signInThroughPage(driver, ada);
    await openView(driver, 'Boat board');
    await untilBoard('Boat board');

    await addText();
    await addText();
    const [first, second] = await nodeIds();
    // Both start at the same place: the second is dragged by its header to the right.
    const header = await boxOf(`[data-node-id="${second}"] header`);
    await dragAcross(
      driver,
      { x: header.x + 60, y: header.y + header.height / 2 },
      { x: header.x + 460, y: header.y + 80 },
    );
    await lastSaveWhere(
      'the moved note saved',
      (doc) => doc.nodes.find((n) => n.id === second)?.x > doc.nodes.find((n) => n.id === first)?.x + 300,
    );

    // From the first note's right dot to the second note's body.
    const dot = centre(await boxOf(`[data-node-id="${first}"] [data-dot-side="right"]`));
    const target = centre(await boxOf(`[data-node-id="${second}"] textarea`));
    await dragAcross(driver, { x: dot.x - 40, y: dot.y }, dot);
    await dragAcross(driver, dot, target);
    const joined = await lastSaveWhere('the edge saved', (doc) => doc.edges.length === 1);
    assert.equal(joined.nodes.length, 2);
    assert.deepEqual(
      [joined.edges[0].fromNode, joined.edges[0].toNode, joined.edges[0].fromSide, joined.edges[0].toSide],
      [first, second, 'right', 'left'],
    );
    await until(
      'the edge drawn',
      () => driver.executeScript('return document.querySelectorAll("[data-edge-id]").length === 1'),
      10_000,
    );

    // A wheel step over the first note: the point of the note under the pointer stays under it.
    const before = await boxOf(`[data-node-id="${first}"]`);
    const labelBefore = await zoomLabel();
    await driver.executeScript(
      "window.__wheelAt = null; document.querySelector(arguments[0]).addEventListener('wheel', (e) => { window.__wheelAt = { x: e.clientX, y: e.clientY }; }, { once: true })",
      board,
    );
    const zoom = await driver.executeScript('return window.outerWidth / window.innerWidth');
    const aim = { x: before.x + before.width / 2, y: before.y + before.height / 2 };
    await driver
      .actions()
      .scroll(Math.round(aim.x * zoom), Math.round(aim.y * zoom), 0, -120, Origin.VIEWPORT)
      .perform();
    const labelAfter = await until(
      'the zoom label changing',
      async () => {
        const label = await zoomLabel();
        return label !== labelBefore ? label : null;
      },
      10_000,
    );
    assert.notEqual(labelAfter, labelBefore);
    const pointer = await driver.executeScript('return window.__wheelAt');
    const after = await boxOf(`[data-node-id="${first}"]`);
    const scale = after.width / before.width;
    assert.notEqual(scale, 1);
    assert.ok(Math.abs(after.x + (pointer.x - before.x) * scale - pointer.x) <= 1, 'x stays under the pointer');
    assert.ok(Math.abs(after.y + (pointer.y - before.y) * scale - pointer.y) <= 1, 'y stays under the pointer');

    // Two changes, then undo twice: the board saved is the one before both.
    const original = joined;
    const savesBefore = (await saves()).length;
    await addText();
    await addText();
    await driver.actions().keyDown(Key.CONTROL).sendKeys('z').keyUp(Key.CONTROL).perform();
    await until('the first undo', async () => (await nodeIds()).length === 3, 10_000);
    await driver.actions().keyDown(Key.CONTROL).sendKeys('z').keyUp(Key.CONTROL).perform();
    await until('the second undo', async () => (await nodeIds()).length === 2, 10_000);
    await until(
      'the original board saved again',
      async () => {
        const entries = await saves();
        return entries.length > savesBefore && JSON.stringify(entries.at(-1).body) === JSON.stringify(original);
      },
      20_000,
    );

    // A reload shows the saved board.
    await driver.navigate().refresh();
    await openView(driver, 'Boat board');
    await untilBoard('Boat board');
    assert.deepEqual(await nodeIds(), [first, second]);
    await until(
      'the edge drawn again',
      () => driver.executeScript('return document.querySelectorAll("[data-edge-id]").length === 1'),
      10_000,
    );
    await saveScreenshotAfterPaint(driver, 'canvas-board');

    // Resting on the edge offers its "×".
    const strip = centre(await boxOf('[data-edge-strip]'));
    await driver
      .actions()
      .move({ origin: Origin.VIEWPORT, x: Math.round(strip.x * zoom), y: Math.round(strip.y * zoom) })
      .perform();
    const remove = await until(
      'the edge’s ×',
      async () => (await driver.findElements(By.css('button[title="Remove edge"]')))[0] ?? null,
      10_000,
    );
    await saveScreenshotAfterPaint(driver, 'canvas-board-edge');
    await clickOn(driver, remove);
    await lastSaveWhere('the edge removed', (doc) => doc.edges.length === 0 && doc.nodes.length === 2);
  });

  it('takes files dropped on the board: a text file as a file node, a picture shown at once and then from the cloud', async () => {
    await openView(driver, 'Drop board');
    await untilBoard('Drop board');
    const uploadsBefore = (await journalOf(system).entries('files.upload')).length;
    // The first two asks for the picture's address find none yet, so its local address shows first.
    await system.cloud('POST', '/fail-next', { operation: 'files.getContentUrl', status: 404, count: 2 });
    await driver.executeScript(
      `const board = document.querySelector(arguments[0]);
       const box = board.getBoundingClientRect();
       const files = new DataTransfer();
       files.items.add(new File(['Haul out on the first of April.'], 'refit.txt', { type: 'text/plain' }));
       files.items.add(new File(['picture bytes'], 'bow.png', { type: 'image/png' }));
       for (const type of ['dragenter', 'dragover', 'drop']) {
         board.dispatchEvent(new DragEvent(type, { dataTransfer: files, bubbles: true, cancelable: true, clientX: box.left + 300, clientY: box.top + 200 }));
       }`,
      board,
    );
    const shownLocally = await until(
      'the picture from its local bytes',
      () =>
        driver.executeScript(
          "return document.querySelector('[data-node-type=\"media\"] img')?.getAttribute('src') ?? null",
        ),
      20_000,
    );
    assert.match(shownLocally, /^blob:/);
    const fileNode = await until(
      'the file node',
      () =>
        driver.executeScript(
          'const node = document.querySelector(\'[data-node-type="file"]\'); return node ? node.textContent : null',
        ),
      20_000,
    );
    assert.match(fileNode, /refit\.txt/);
    const uploads = (await journalOf(system).entries('files.upload')).slice(uploadsBefore);
    assert.deepEqual(
      uploads.map((entry) => [entry.status, entry.body.file.name]),
      [
        [201, 'refit.txt'],
        [201, 'bow.png'],
      ],
    );
    const fromCloud = await until(
      'the picture from the cloud',
      async () => {
        const src = await driver.executeScript(
          "return document.querySelector('[data-node-type=\"media\"] img')?.getAttribute('src') ?? null",
        );
        return src && !src.startsWith('blob:') ? src : null;
      },
      30_000,
    );
    // The stand-in's content address carries the bytes themselves.
    assert.equal(fromCloud, `data:image/png;base64,${Buffer.from('picture bytes').toString('base64')}`);
    const saved = await lastSaveWhere(
      'the board with both nodes and the picture’s address',
      (doc) => doc.nodes.length === 2 && doc.nodes.some((n) => n.url === fromCloud),
    );
    const picture = saved.nodes.find((node) => node.type === 'media');
    assert.equal(typeof picture.file_ref, 'string');
    assert.equal(saved.nodes.find((node) => node.type === 'file').title, 'refit.txt');
    for (const entry of await saves()) assert.doesNotMatch(JSON.stringify(entry.body), /blob:/);
    await saveScreenshotAfterPaint(driver, 'canvas-board-drop');
  });

  it('adds a file dropped on a file node to its list, and opens only a checked web address when an item is pressed', async () => {
    await openView(driver, 'Item board');
    await untilBoard('Item board');
    const rowNames = () =>
      driver.executeScript(
        'return [...document.querySelectorAll(\'[data-node-id="list"] [data-item]\')].map((r) => r.textContent)',
      );
    await until('the two items', async () => (await rowNames()).length === 2, 10_000);

    const sinceDrop = journalOf(system);
    await sinceDrop.mark();
    // Dropped between the two rows, as the desktop window delivers files to the page.
    await driver.executeScript(
      `const list = document.querySelector('[data-node-id="list"] [data-file-list]');
       const second = document.querySelector('[data-node-id="list"] [data-item-row]:nth-of-type(2)').getBoundingClientRect();
       const files = new DataTransfer();
       files.items.add(new File(['Berth 14, pontoon C.'], 'berth.txt', { type: 'text/plain' }));
       for (const type of ['dragenter', 'dragover', 'drop']) {
         list.dispatchEvent(new DragEvent(type, { dataTransfer: files, bubbles: true, cancelable: true, clientX: second.left + 40, clientY: second.top + 4 }));
       }`,
    );
    await until('the dropped file in the list', async () => (await rowNames()).includes('berth.txt'), 20_000);
    assert.deepEqual(await rowNames(), ['Passwords', 'berth.txt', 'Mooring chart']);
    assert.deepEqual(await nodeIds(), ['list']);
    const journal = await sinceDrop.entries();
    const upload = journal.find((entry) => entry.operation === 'files.upload');
    const content = journal.find((entry) => entry.operation === 'files.getContentUrl');
    assert.equal(upload?.status, 201);
    assert.equal(content?.status, 200);
    assert.ok(upload.seq < content.seq, 'the address is asked after the upload');
    const saved = await lastSaveWhere('the list with the dropped file', (doc) => doc.nodes[0]?.items?.length === 3);
    assert.deepEqual(
      saved.nodes[0].items.map((item) => [item.name, item.source]),
      [
        ['Passwords', 'integration'],
        ['berth.txt', 'upload'],
        ['Mooring chart', 'integration'],
      ],
    );
    assert.match(saved.nodes[0].items[1].url, /^data:text\/plain;base64,/);
    await saveScreenshotAfterPaint(driver, 'canvas-board-file-node');

    // The local address is refused before anything reaches the opener; the web address goes through it.
    const openedBefore = (await system.opened()).length;
    const row = (name) =>
      driver.findElement(By.xpath(`//*[@data-node-id="list"]//button[@data-item][normalize-space()="${name}"]`));
    await clickOn(driver, await row('Passwords'));
    await clickOn(driver, await row('Mooring chart'));
    const opened = await until(
      'the chart in the system browser',
      async () => {
        const now = (await system.opened()).slice(openedBefore);
        return now.includes(web) ? now : null;
      },
      20_000,
    );
    assert.deepEqual(opened, [web]);
  });
});
