// A custom widget as a new user meets it: a dashboard stored through the API
// holds one card described by data (a stat summing a collection, a bar chart
// and a table over it); opened from the top strip, the card draws the
// collection's figures inside its glass frame. The screenshot goes to
// build/screenshots/ for a person to look at.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { By } from 'selenium-webdriver';
import { asOtherDevice, journalOf } from '../lib/cloud.mjs';
import { openView, saveScreenshotAfterPaint, signInThroughPage } from '../lib/page.mjs';
import { systemForSuite } from '../lib/suite.mjs';
import { until } from '../lib/system.mjs';

const ada = { email: 'ada@harbour.test', password: 'standin-ada-2030' };

const berths = [
  { id: 'b1', data: { name: 'North', fee: 1200 } },
  { id: 'b2', data: { name: 'South', fee: 300 } },
  { id: 'b3', data: { name: 'East', fee: 45.5 } },
];
const binding = { sourceType: 'collection', sourceId: 'collection:berths' };
const card = {
  id: 'card-berths',
  type: 'schema',
  title: 'Berth fees',
  config: {
    schema: {
      layout: 'stack',
      gap: 'md',
      style: { palette: 'warm', background: 'glass' },
      blocks: [
        { type: 'stat', label: 'Fees due', format: 'currency', dataBinding: { ...binding, field: 'fee', aggregate: 'sum' } },
        { type: 'chart', chartType: 'bar', labelField: 'name', valueField: 'fee', dataBinding: binding },
        {
          type: 'table',
          columns: [
            { field: 'name', label: 'Berth' },
            { field: 'fee', label: 'Fee' },
          ],
          dataBinding: binding,
        },
      ],
    },
  },
};

describe('a custom widget on a dashboard', { timeout: 300_000 }, () => {
  let driver;
  const system = systemForSuite({ cloud: true, keyring: true }, { ready: (started) => void (driver = started.driver) });
  const frame = '[data-card="card-berths"] [data-schema-frame]';

  it('shows the sum, one bar and one table row per record of the collection', async () => {
    await system.cloud('PUT', '/data-collections/berths', { records: berths });
    const made = await asOtherDevice(ada, 'POST', '/dashboards', { name: 'Harbour costs', cards: [card] });
    assert.equal(made.status, 201);

    await signInThroughPage(driver, ada);
    await openView(driver, 'Harbour costs');

    const drawn = await until(
      'the card with its figures',
      async () => {
        const state = await driver.executeScript(
          `const frame = document.querySelector(arguments[0]);
           if (!frame || frame.querySelector('[data-placeholder]')) return null;
           return {
             stat: frame.querySelector('[data-stat-value]')?.textContent ?? null,
             bars: [...frame.querySelectorAll('[data-bar]')].map((bar) => bar.getAttribute('title')),
             rows: [...frame.querySelectorAll('tbody tr')].map((row) => [...row.cells].map((cell) => cell.textContent)),
           };`,
          frame,
        );
        return state && state.stat !== null && state.rows.length > 0 ? state : null;
      },
      30_000,
    );
    assert.deepEqual(drawn, {
      stat: '$1,545.5',
      bars: ['North: 1,200', 'South: 300', 'East: 45.5'],
      rows: [
        ['North', '1,200'],
        ['South', '300'],
        ['East', '45.5'],
      ],
    });
    // Each block asked for the collection by its own id, within the default page.
    const entries = await journalOf(system).entries('dataCollections.listRecords');
    assert.notEqual(entries.length, 0);
    for (const entry of entries) {
      assert.deepEqual([entry.path, entry.query, entry.status], ['/data-collections/berths/records', { limit: '50' }, 200]);
    }

    // The border as declared: the page's zoom scales the width this engine computes.
    const look = await driver.executeScript(
      `const element = document.querySelector(arguments[0]);
       const style = getComputedStyle(element);
       return [element.style.borderTopWidth, style.borderTopStyle, style.backgroundColor, style.overflow];`,
      frame,
    );
    assert.deepEqual(look, ['1.5px', 'solid', 'rgba(255, 255, 255, 0.03)', 'hidden']);
    await driver.executeScript("document.querySelector(arguments[0]).scrollIntoView({ block: 'center' })", frame);
    await saveScreenshotAfterPaint(driver, 'schema-widget');
    // The card's title bar (its text cut to one line, which this driver's visible-text rule reads as empty).
    const title = await driver.findElement(By.css('[data-card="card-berths"] h2'));
    assert.equal(await title.getAttribute('textContent'), 'Berth fees');
  });
});
