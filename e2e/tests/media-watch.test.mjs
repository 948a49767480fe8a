// The media watch as a user meets it: signed in, voice woken with the pill, a
// Safari tab the host opened plays a video (the page-backed simulated Safari,
// the page a real one in headless Chromium), and the notice that the
// microphone pauses arrives.
import assert from 'node:assert/strict';
import { rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';
import { By } from 'selenium-webdriver';
import { startFixtureServer } from '../lib/fixture-server.mjs';
import { clickOn, installBridge, invoke, signInThroughPage } from '../lib/page.mjs';
import { safariPagesScenario, startSafariPages } from '../lib/safari-pages.mjs';
import { systemForSuite } from '../lib/suite.mjs';
import { until } from '../lib/system.mjs';

// The stand-in's seeded user (cloud-standin/README.md).
const user = { email: 'ada@harbour.test', password: 'standin-ada-2030' };
const notice = 'Mic paused while the video plays. Press space to talk.';

const watchingNotices = `
  const store = window.__notifStore;
  return store ? store.notifications.filter((n) => n.agentName === 'Voice' && n.summary === arguments[0])
    .map((n) => ({ type: n.type, summary: n.summary, id: n.id })) : [];`;

describe('the media watch', { timeout: 240_000 }, () => {
  const scenarioFile = join(tmpdir(), `olvy-media-watch-${process.pid}.json`);
  let pages, server, driver;

  // The page server first: the host reads the scenario naming it as it starts.
  before(
    async () => {
      pages = await startFixtureServer();
      server = await startSafariPages();
      await safariPagesScenario(server.address, scenarioFile);
    },
    { timeout: 60_000 },
  );

  systemForSuite(
    { cloud: true, keyring: true, extraEnv: { OLVY_SCENARIO: scenarioFile } },
    { ready: (started) => void (driver = started.driver) },
  );

  after(async () => {
    await server?.close();
    await pages?.close();
    await rm(scenarioFile, { force: true });
  });

  it('tells the user the microphone pauses while the Safari tab plays a video', async () => {
    await signInThroughPage(driver, user);
    await installBridge(driver);
    const grant = await invoke(driver, 'local_grant_app', { app: 'Safari' });
    assert.equal(grant.ok, true, grant.error);
    const opened = await invoke(driver, 'browser_open_page', { url: pages.url('safari-video.html'), background: true });
    assert.equal(opened.ok, true, opened.error);
    const loaded = await invoke(driver, 'browser_wait_for_load', { handle: opened.value.handle });
    assert.equal(loaded.ok, true, loaded.error);
    // The page really plays: the probe the host sends finds it.
    const page = server.runs.at(-1).page;
    await until('the video to play', () => server.evaluate(page, '!document.getElementById("film").paused'), 10_000);
    assert.deepEqual(await driver.executeScript(watchingNotices, notice), []);

    const pill = await until(
      'the voice pill',
      async () => (await driver.findElements(By.css('[data-walkthrough="voice-pill"]')))[0] ?? null,
      20_000,
    );
    await clickOn(driver, pill);
    const notices = await until(
      'the watching notice',
      async () => {
        const found = await driver.executeScript(watchingNotices, notice);
        return found.length > 0 ? found : null;
      },
      5_000,
    );
    assert.equal(notices.length, 1);
    assert.equal(notices[0].type, 'dispatch');
    assert.match(notices[0].id, /^voice-watching-\d+$/);
    // The host asked the tab the host opened, in the real page.
    assert.ok(server.runs.some((run) => run.page === page && run.script.includes("querySelectorAll('video, audio')")));
  });
});
