// The ready-made dashboard cards as a new user meets them: a dashboard stored
// through the API with one card of every type that needs no connected service,
// opened from the top strip, each card drawing the stand-in's figures; a stat
// card over a web address following its answers; notes edited and saved with
// the card; the Activity Log following a companion that watches the screen of
// the simulated Mac. The screenshots go to build/screenshots/ for a person to
// look at.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { By } from 'selenium-webdriver';
import { asOtherDevice, journalOf } from '../lib/cloud.mjs';
import {
  clickOn,
  installBridge,
  invoke,
  openView,
  saveScreenshotAfterPaint,
  signInThroughPage,
} from '../lib/page.mjs';
import { systemForSuite } from '../lib/suite.mjs';
import { cloudOrigin, until, untilHolds } from '../lib/system.mjs';

const ada = { email: 'ada@harbour.test', password: 'standin-ada-2030' };

const card = (type, config = {}) => ({ id: `card-${type}`, type, title: `My ${type}`, config });

describe('the ready-made dashboard cards', { timeout: 300_000 }, () => {
  let driver;
  const system = systemForSuite({ cloud: true, keyring: true }, { ready: (started) => void (driver = started.driver) });

  /** Each card's text and badge once none of them is still loading. */
  const cardsNow = () =>
    driver.executeScript(
      `const cards = [...document.querySelectorAll('[data-card]')];
       if (cards.length === 0 || cards.some((c) => c.querySelector('[data-placeholder]'))) return null;
       return Object.fromEntries(cards.map((c) => [c.dataset.card, {
         text: c.textContent,
         badge: c.querySelector('[data-card-badge]')?.textContent ?? null,
         stat: c.querySelector('[data-stat-value]')?.textContent ?? null,
         trend: c.querySelector('[data-trend]')?.textContent ?? null,
         bars: c.querySelectorAll('[data-bar]').length,
         rows: c.querySelectorAll('tbody tr').length,
       }]));`,
    );

  it('shows every card with its title and the stand-in figures', async () => {
    const webhook = (name) => `${cloudOrigin}/__fixtures/webhook/${name}`;
    await system.cloud('PUT', '/webhook/sales', { answers: [{ a: { b: 120 } }, { a: { b: 100 } }] });
    await system.cloud('PUT', '/webhook/deploys', {
      answers: [
        [{ source: 'github', status: 'success', timestamp: new Date().toISOString(), payload_preview: 'main@4f2' }],
      ],
    });
    const cards = [
      card('swarm_health'),
      card('inflight_tasks'),
      card('completed_tasks'),
      card('metrics'),
      card('usage'),
      card('activity_log'),
      card('error_console'),
      card('conversations'),
      card('knowledge_feed'),
      card('companions'),
      card('markdown', { title: 'Harbour notes', text: 'Check the ropes' }),
      card('stat_counter', {
        label: 'Sales',
        data_source: 'webhook',
        webhook_url: webhook('sales'),
        json_path: 'a.b',
        refresh_seconds: 2,
      }),
      card('bar_chart', {
        label: 'Leads',
        data: [
          { label: 'Mon', value: 3 },
          { label: 'Tue', value: 7 },
        ],
      }),
      card('data_table', { label: 'Berths', rows: [{ name: 'North', fee: 1200 }, { name: 'South' }] }),
      card('webhook_feed', { webhook_url: webhook('deploys') }),
      card('canvas_embed', { knowledge_entry_id: 'k1' }),
      card('document_embed', { title: 'Brief', content: 'Launch on Monday' }),
    ];
    const made = await asOtherDevice(ada, 'POST', '/dashboards', { name: 'Everything', cards });
    assert.equal(made.status, 201);
    const tasks = await (await asOtherDevice(ada, 'GET', '/tasks')).json();
    const underWay = tasks.filter((task) => task.status === 'running' || task.status === 'queued').length;
    const finished = tasks.filter((task) => task.status === 'completed' || task.status === 'failed').length;
    const helpers = await (await asOtherDevice(ada, 'GET', '/helpers')).json();

    await signInThroughPage(driver, ada);
    await openView(driver, 'Everything');

    const shown = await until('every card drawn', cardsNow, 30_000);
    const titles = {
      'card-swarm_health': 'World Health',
      'card-inflight_tasks': 'Dispatch Tasks',
      'card-completed_tasks': 'Completed Tasks',
      'card-metrics': 'System Metrics',
      'card-usage': 'Usage',
      'card-activity_log': 'Activity Log',
      'card-error_console': 'Error Console',
      'card-conversations': 'Recent Conversations',
      'card-knowledge_feed': 'Document Feed',
      'card-companions': 'Companions',
      'card-markdown': 'Harbour notes',
      'card-stat_counter': 'Sales',
      'card-bar_chart': 'Leads',
      'card-data_table': 'Berths',
      'card-webhook_feed': 'Webhook Feed',
      'card-canvas_embed': 'Canvas',
      'card-document_embed': 'Brief',
    };
    for (const [id, title] of Object.entries(titles)) assert.ok(shown[id].text.includes(title), `${id} shows ${title}`);
    assert.equal(shown['card-inflight_tasks'].badge, String(underWay));
    assert.equal(shown['card-completed_tasks'].badge, String(finished));
    assert.equal(shown['card-companions'].badge, String(helpers.length));
    assert.ok(shown['card-swarm_health'].text.includes('ONLINE'));
    assert.ok(shown['card-swarm_health'].text.includes(`AGENTS${helpers.length}`));
    assert.ok(shown['card-metrics'].text.includes(`INFLIGHT${underWay}`));
    assert.ok(shown['card-markdown'].text.includes('Check the ropes'));
    assert.equal(shown['card-bar_chart'].bars, 2);
    assert.equal(shown['card-data_table'].rows, 2);
    assert.ok(shown['card-data_table'].text.includes('–'));
    assert.ok(shown['card-webhook_feed'].text.includes('main@4f2'));
    assert.ok(shown['card-canvas_embed'].text.includes('Click to expand canvas'));
    assert.ok(shown['card-document_embed'].text.includes('Launch on Monday'));
    assert.ok(shown['card-activity_log'].text.includes('Scout'));

    const stat = await until(
      'the stat after its second read',
      async () => {
        const now = await cardsNow();
        return now?.['card-stat_counter'].stat === '100' ? now['card-stat_counter'] : null;
      },
      30_000,
    );
    assert.equal(stat.trend, '-20');
    const reads = await journalOf(system).entries('fixtures.webhook');
    assert.ok(reads.some((entry) => entry.path === '/__fixtures/webhook/sales'));

    await driver.executeScript("document.querySelector('[data-card]').scrollIntoView({ block: 'start' })");
    await saveScreenshotAfterPaint(driver, 'widgets');
  });

  it('saves edited notes with the card', async () => {
    const notes = '[data-card="card-markdown"]';
    await driver.executeScript("document.querySelector(arguments[0]).scrollIntoView({ block: 'center' })", notes);
    await clickOn(driver, await driver.findElement(By.css(`${notes} button[aria-label="Edit notes"]`)));
    const box = await until(
      'the notes field',
      async () => (await driver.findElements(By.css(`${notes} textarea`)))[0] ?? null,
      10_000,
    );
    await box.clear();
    await box.sendKeys('Ropes checked');
    // A card has the height of its grid rows; its content scrolls inside it.
    const save = await driver.findElement(By.xpath(`//*[@data-card="card-markdown"]//button[.="Save"]`));
    await driver.executeScript("arguments[0].scrollIntoView({ block: 'nearest' })", save);
    await clickOn(driver, save);
    const saved = await until(
      'the saved card list',
      async () => (await journalOf(system).entries('dashboards.updateCards')).at(-1) ?? null,
      20_000,
    );
    assert.equal(saved.status, 200);
    const kept = saved.body.cards.find((c) => c.id === 'card-markdown');
    assert.deepEqual(kept.config, { title: 'Harbour notes', text: 'Ropes checked' });
  });

  it('follows a companion watching the screen in the Activity Log', async () => {
    const log = '[data-card="card-activity_log"]';
    /** The following-along block: its heading and its notes, or null while absent. */
    const following = () =>
      driver.executeScript(
        `const block = document.querySelector(arguments[0] + ' [data-following-along]');
         return block && { heading: block.querySelector('p').textContent,
           notes: [...block.querySelectorAll('li')].map((li) => li.lastElementChild.textContent) };`,
        log,
      );
    /** The block once `reached(block)` holds. */
    const untilFollowing = (what, reached, limitMs) => untilHolds(what, following, reached, limitMs);
    assert.equal(await following(), null);

    await installBridge(driver);
    const started = await invoke(driver, 'local_watch_start', { actor: 'Juno' });
    assert.equal(started.ok, true, started.error);
    // The first pass notes the app in front of the built-in scenario's screen.
    const shown = await untilFollowing(
      'the watch notes in the Activity Log',
      (now) => now.notes.includes('TextEdit'),
      20_000,
    );
    assert.equal(shown.heading, 'Juno is following along · on this Mac only');
    // Nothing moves on that screen, so the watch keeps one note and the card shows it.
    const notes = await invoke(driver, 'local_watch_notes');
    assert.equal(notes.ok, true, notes.error);
    assert.deepEqual(
      notes.value.map((note) => note.app),
      ['TextEdit'],
    );
    assert.deepEqual(shown.notes, ['TextEdit']);

    await driver.executeScript("document.querySelector(arguments[0]).scrollIntoView({ block: 'center' })", log);
    await saveScreenshotAfterPaint(driver, 'widgets-following-along');

    const stopped = await invoke(driver, 'local_watch_stop');
    assert.equal(stopped.ok, true, stopped.error);
    const ended = await untilFollowing('the last session', (now) => now.heading.startsWith('Last session'), 10_000);
    assert.ok(ended.notes.includes('TextEdit'));
  });
});
