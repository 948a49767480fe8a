// A canvas board as a new user meets it: opened from the top strip, two notes
// added with "+", moved apart and joined by dragging from a dot, the wheel
// zooming about the pointer, two changes undone with the keyboard, and the
// saved board shown again after a reload. Screenshots go to build/screenshots/.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { By, Key, Origin } from 'selenium-webdriver';
import { asOtherDevice } from '../lib/cloud.mjs';
import { appOrigin, clickOn, dragAcross, openView, saveScreenshotAfterPaint, signInThroughPage } from '../lib/page.mjs';
import { systemForSuite } from '../lib/suite.mjs';
import { until } from '../lib/system.mjs';

const ada = { email: 'ada@harbour.test', password: 'standin-ada-2030' };
const board = '[aria-label="Canvas"]';

describe('a canvas board', { timeout: 300_000 }, () => {
  let driver;
  const system = systemForSuite({ cloud: true, keyring: true }, { ready: (started) => void (driver = started.driver) });

  const saves = async () => (await system.cloud('GET', '/journal?operation=dashboards.updateCanvas')).entries;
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
  const untilBoard = () =>
    until(
      'the board',
      () =>
        driver.executeScript(
          'return document.querySelector(arguments[0])?.getAttribute("aria-busy") === "false"',
          board,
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
    const made = await asOtherDevice(ada, 'POST', '/dashboards', {
      name: 'Boat board',
      view_type: 'canvas',
      cards: { nodes: [], edges: [] },
    });
    assert.equal(made.status, 201);
    await driver.get(`${appOrigin}/?webgl=off`);
    await signInThroughPage(driver, ada);
    await openView(driver, 'Boat board');
    await untilBoard();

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
    await untilBoard();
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
    const made = await asOtherDevice(ada, 'POST', '/dashboards', {
      name: 'Drop board',
      view_type: 'canvas',
      cards: { nodes: [], edges: [] },
    });
    assert.equal(made.status, 201);
    // The strip lists the dashboards it found when the page loaded.
    await driver.navigate().refresh();
    await openView(driver, 'Drop board');
    await untilBoard();
    const uploadsBefore = (await system.cloud('GET', '/journal?operation=files.upload')).entries.length;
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
    const uploads = (await system.cloud('GET', '/journal?operation=files.upload')).entries.slice(uploadsBefore);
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
});
