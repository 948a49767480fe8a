// The signed-in page as a new user meets it, in the real host against the
// cloud stand-in: the views on offer in the top bar's palette, the world kept
// behind the others, navigation by event, the API-key banner, the remote
// action bridge still answering after all that, and the business workspace.
import assert from 'node:assert/strict';
import { join } from 'node:path';
import { describe, it } from 'node:test';
import { By, Key } from 'selenium-webdriver';
import { journalOf } from '../lib/cloud.mjs';
import { clickOn, installBridge, invoke, logOut, openPaletteAt, openView, saveScreenshot, signInThroughPage, untilSignedInAs } from '../lib/page.mjs';
import { systemForSuite } from '../lib/suite.mjs';
import { root, sleep, until, untilHolds } from '../lib/system.mjs';

// The stand-in's seeded accounts (cloud-standin/README.md).
const ada = { email: 'ada@harbour.test', password: 'standin-ada-2030' };
const grace = { email: 'grace@acme.test', password: 'standin-grace-2030' };

const stripNow = `
  const layer = document.querySelector('[data-world-layer]');
  const skeleton = document.querySelector('[data-view-skeleton]');
  const caption = document.querySelector('[data-world-switcher] .focus-caption-in');
  return {
    view: document.querySelector('[data-shell-mode]')?.dataset.view ?? null,
    layer: layer ? { hidden: layer.getAttribute('aria-hidden') === 'true', mark: layer.dataset.mark ?? null } : null,
    skeleton: skeleton ? [skeleton.querySelector('h1')?.textContent, skeleton.querySelector('p')?.textContent] : null,
    caption: caption && getComputedStyle(caption).opacity === '1' ? caption.children[0].textContent : null,
    pill: !!document.querySelector('[data-walkthrough="voice-pill"]'),
    banner: document.querySelector('[role="alert"][aria-label="API key needed"]')?.textContent ?? null,
    background: getComputedStyle(document.querySelector('[data-shell-mode]')).backgroundColor,
    mode: document.querySelector('[data-shell-mode]')?.dataset.shellMode ?? null,
    // The content slot has finished fading in.
    settled: [...document.querySelectorAll('[data-slot]')].every(
      (slot) => getComputedStyle(slot).opacity === '1' && slot.getAnimations().length === 0,
    ),
  };`;

describe('the application shell', { timeout: 300_000 }, () => {
  let driver;
  const system = systemForSuite(
    {
      cloud: true,
      keyring: true,
      extraEnv: { OLVY_SCENARIO: join(root, 'tests/scenarios/two_monitors_pointer.json') },
    },
    { ready: (started) => void (driver = started.driver) },
  );

  const strip = () =>
    driver.executeScript(`const s = document.querySelector('[data-shell-mode]'); if (!s) return null; ${stripNow}`);
  const stripWhen = (what, test, ms = 20_000) => untilHolds(what, strip, test, ms);
  /** The palette's view rows: their labels, and those tagged "current"; the palette is closed again. */
  const paletteViews = async () => {
    await openPaletteAt(driver, 'view', 'Settings');
    const rows = await driver.executeScript(
      `return [...document.querySelectorAll('li[data-kind="view"]')].map((row) => ({
         label: row.querySelector('[data-row-label]').textContent,
         current: /current/.test(row.textContent),
       }))`,
    );
    await driver.actions().sendKeys(Key.ESCAPE).perform();
    await until('the palette closed', async () => ((await driver.findElements(By.css('li[data-kind]'))).length === 0 ? true : null), 5_000);
    return { labels: rows.map((r) => r.label), current: rows.filter((r) => r.current).map((r) => r.label) };
  };
  const journal = journalOf(system);

  async function signInAs(account) {
    await signInThroughPage(driver, account);
  }

  it('personal: another view covers the world, is reported, and the world stays the same element', async () => {
    await signInAs(ada);
    await untilSignedInAs(driver, 'Ada Test');
    let now = await stripWhen('the world', (s) => s.layer !== null);
    const views = await paletteViews();
    // The seeded card dashboard and canvas follow the views.
    assert.deepEqual(views.labels, [
      'World',
      'Integrations',
      'Automations',
      'Portals',
      'Settings',
      'Marketplace',
      'Harbour overview',
      'Harbour plans',
    ]);
    assert.deepEqual(views.current, ['World']);
    assert.equal(now.pill, true);
    await driver.executeScript("document.querySelector('[data-world-layer]').dataset.mark = 'first'");
    await saveScreenshot(driver, 'shell-personal-world');

    await openView(driver, 'Portals');
    now = await stripWhen('the portals view', (s) => s.view === 'portals' && s.skeleton === null && s.settled);
    await until('the portals preview', async () => ((await driver.findElements(By.css('[data-testid="portals-preview"]'))).length > 0 ? true : null), 20_000);
    assert.equal(now.layer.hidden, true);
    await until(
      'the place reported',
      async () =>
        (await journal.entries('activeContext.update')).find(
          (e) =>
            e.body?.focus_path === 'Portals — cross-instance connections' &&
            e.body?.focus_type === 'conversation',
        ),
      20_000,
    );
    await saveScreenshot(driver, 'shell-personal-portals');

    await openView(driver, 'World');
    now = await stripWhen('the world again', (s) => s.skeleton === null && s.layer && !s.layer.hidden);
    assert.equal(now.layer.mark, 'first');
  });

  it('"olvy-navigate" to the marketplace stays on the world with the marketplace focused', async () => {
    await driver.executeScript(
      "window.dispatchEvent(new CustomEvent('olvy-navigate', { detail: { nav: 'marketplace' } }))",
    );
    const now = await stripWhen('the marketplace focused', (s) => s.caption === 'Marketplace');
    assert.equal(now.view, 'world');
    assert.equal(now.layer.hidden, false);
    assert.deepEqual((await paletteViews()).current, ['Marketplace']);
  });

  it('asks for an API key while the account pays with its own, until "Open Settings", across a reload', async () => {
    await system.cloud('PATCH', '/user', { billing_mode: 'byo', byo_key_set: false });
    await driver.navigate().refresh();
    await stripWhen('the banner', (s) => s.banner !== null);
    const banner = await driver.findElement(By.css('[role="alert"][aria-label="API key needed"]'));
    assert.equal(await banner.findElement(By.css('strong')).getText(), 'API key needed');
    await clickOn(driver, await banner.findElement(By.xpath('.//button[normalize-space()="Open Settings"]')));
    await stripWhen('the banner gone', (s) => s.banner === null);
    const stored = await driver.executeScript(
      "const id = JSON.parse(localStorage.getItem('olvy_user')).id; return localStorage.getItem('olvy_byo_notice_dismissed:' + id)",
    );
    assert.equal(stored, '1');

    const asked = (await journal.entries('user.getProfile')).length;
    await driver.navigate().refresh();
    await untilSignedInAs(driver, 'Ada Test');
    // The profile is asked again after the reload; a moment after its answer the banner would show.
    await until(
      'the profile asked again',
      async () => ((await journal.entries('user.getProfile')).length > asked ? true : null),
      20_000,
    );
    await sleep(1_000);
    const now = await strip();
    assert.equal(now.banner, null);
    await system.cloud('PATCH', '/user', { billing_mode: 'subscription' });
  });

  it('business: the flat dark page, no world and no voice, the business views', async () => {
    await logOut(driver);
    await signInAs(grace);
    await untilSignedInAs(driver, 'Grace Acme');
    const now = await stripWhen('the business page', (s) => s.mode === 'business' && s.settled);
    assert.equal(now.background, 'rgb(10, 10, 12)');
    assert.equal(now.layer, null);
    assert.equal(now.pill, false);
    const views = await paletteViews();
    assert.deepEqual(views.labels.slice(0, 2), ['Dashboard', 'Comms']);
    assert.deepEqual(views.current, ['Dashboard']);
    // The Dashboard is the business home view, in place of the skeleton.
    await until(
      'the business dashboard',
      async () => ((await driver.findElements(By.css('[data-slot] ul[aria-label="Tiles"]'))).length > 0 ? true : null),
      20_000,
    );
    assert.equal((await strip()).skeleton, null);
    await saveScreenshot(driver, 'shell-business');
  });
  it('after those switches, back in the personal account, a cloud click is claimed once and posts its sentence', async () => {
    await logOut(driver);
    await signInAs(ada);
    await untilSignedInAs(driver, 'Ada Test');
    await stripWhen('the personal page', (s) => s.mode === 'personal');
    await installBridge(driver);
    const grant = await invoke(driver, 'local_grant_app', { app: 'Pixel Studio' });
    assert.equal(grant.ok, true, grant.error);
    const claimsBefore = (await journal.entries('localActions.claim')).length;
    await until(
      'the tenant stream',
      async () => {
        const streams = await system.cloud('GET', '/streams?stream=tenant');
        return (streams.open ?? streams.count ?? 0) >= 1 ? streams : null;
      },
      20_000,
    );
    const issued = await system.cloud('POST', '/local-actions', {
      verb: 'click_at',
      args: { monitor: 'right', nx: 0.5, ny: 0.5 },
      helper_name: 'Juno',
    });
    assert.ok(issued.delivered >= 1);
    const action = await until(
      'the answer',
      async () => {
        const { actions } = await system.cloud('GET', '/local-actions');
        const found = actions.find((a) => a.request_id === issued.request_id);
        return found?.status === 'done' ? found : null;
      },
      30_000,
    );
    assert.equal(action.error, null);
    assert.equal(action.result, 'Clicked at 50% across, 50% down monitor 2 (right) in Pixel Studio.');
    assert.equal((await journal.entries('localActions.claim')).length - claimsBefore, 1);
  });
});
