// The brain's memory as the user meets it in the real window against the
// cloud stand-in: the seeded graph drawn as a globe and kept current, then
// (without the 3D world) the status over the world while the graph is
// seeding, empty or failing, the live additions that fill an empty graph, and
// a retry. The screenshot goes to build/screenshots/ for a person to look at.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { By } from 'selenium-webdriver';
import { journalOf } from '../lib/cloud.mjs';
import { appOrigin, clickUntil, saveScreenshot, signInThroughPage } from '../lib/page.mjs';
import { systemForSuite } from '../lib/suite.mjs';
import { until } from '../lib/system.mjs';

// The stand-in's seeded user (cloud-standin/README.md).
const ada = { email: 'ada@harbour.test', password: 'standin-ada-2030' };

const statusNow = `return document.querySelector('[data-brain-layer] [data-memory-status]')?.textContent ?? null;`;

describe('the memory globe', { timeout: 300_000 }, () => {
  let driver;
  const system = systemForSuite(
    { cloud: true, keyring: true, webgl: true },
    { ready: (started) => void (driver = started.driver) },
  );

  const graph = (body) => system.cloud('PUT', '/memory-graph', body);
  const journal = journalOf(system);
  const status = () => driver.executeScript(statusNow);
  const statusReads = (text) => async () => ((await status())?.includes(text) ? true : null);
  const statusGone = async () => ((await status()) === null ? true : null);
  const brainShown = async () => ((await driver.findElements(By.css('[data-brain-layer]'))).length > 0 ? true : null);

  async function focusBrain() {
    const dot = By.css('[data-world-switcher] [role="tab"][aria-label="Bring Brain forward"]');
    await clickUntil(driver, dot, 'the brain in focus', brainShown);
  }
  async function focusHome() {
    const dot = By.xpath('(//*[@data-world-switcher]//*[@role="tab"])[1]');
    await clickUntil(driver, dot, 'the brain out of focus', async () => !(await brainShown()));
  }

  const globeNow = `
    const layer = document.querySelector('[data-brain-layer]');
    return layer ? { canvases: layer.querySelectorAll('canvas').length, nodes: layer.querySelector('[data-brain-nodes]')?.dataset.brainNodes ?? null } : null;`;
  const globeWhen = (what, check) =>
    until(
      what,
      async () => {
        const globe = await driver.executeScript(globeNow);
        return check(globe) ? (globe ?? true) : null;
      },
      30_000,
    );

  it('draws the seeded graph as a globe, one node fewer after a removal, and none once the brain leaves', async () => {
    await signInThroughPage(driver, ada);
    await focusBrain();
    await globeWhen('the globe of twelve nodes', (g) => g?.canvases === 1 && g.nodes === '12');
    await saveScreenshot(driver, 'memory-globe');
    await system.cloud('POST', '/streams/push', { event: 'graph_node_removed', data: { node_ids: ['f-oat'] } });
    await globeWhen('the globe of eleven nodes', (g) => g?.nodes === '11');
    const right = By.css('[data-world-switcher] button[aria-label="Switch right"]');
    await clickUntil(driver, right, 'the brain out of focus', async () => !(await brainShown()));
    assert.equal(await driver.executeScript(`return document.querySelectorAll('[data-brain-layer] canvas').length`), 0);
  });

  it('says her memories are arriving while the graph seeds, and clears once it is ready', async () => {
    await graph({ state: 'seeding' });
    // Without the 3D world from here: the status is drawn over the world either way.
    await driver.get(`${appOrigin}/?webgl=off`);
    await focusBrain();
    await until('the seeding line', statusReads('Her memories are arriving — a moment.'), 20_000);
    await graph({ state: 'ready' });
    await until('the status gone', statusGone, 5_000);
  });

  it('fills an empty graph from a pushed node', async () => {
    await focusHome();
    await graph({ state: 'ready', nodes: [], edges: [] });
    await focusBrain();
    await until('the empty line', statusReads('Nothing here yet — talk to her and watch it fill.'), 10_000);
    await system.cloud('POST', '/streams/push', {
      event: 'graph_node_added',
      data: { node_id: 'n1', label: 'First' },
    });
    await until('the status gone', statusGone, 5_000);
  });

  it('offers a retry when the graph fails, which reads the graph again', async () => {
    await focusHome();
    await graph({ fail: true });
    await focusBrain();
    await until('the failure line', statusReads("Her memory isn't loading right now."), 10_000);
    const before = (await journal.entries('memoryGraph.snapshot')).length;
    await graph({ fail: false });
    const retry = By.xpath('//*[@data-brain-layer]//button[normalize-space()="Retry"]');
    // The graph left empty above reads as empty once read again.
    await clickUntil(driver, retry, 'the graph read again', statusReads('Nothing here yet'));
    const reads = (await journal.entries('memoryGraph.snapshot')).slice(before);
    assert.ok(reads.length >= 1, 'the retry reads the graph');
    assert.deepEqual(reads.at(-1).query, { limit: '5000' });
  });
});
