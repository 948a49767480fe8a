// The set-up every test file shares: one system for the whole `describe`,
// started before its tests and stopped after them, with the processes' output
// shown when a test or the start failed.
import { after, afterEach, before } from 'node:test';
import { startChromium } from './chromium.mjs';
import { startFixtureServer } from './fixture-server.mjs';
import { createSystem } from './system.mjs';

/**
 * Registers the hooks of a suite that runs against one system and returns that
 * system; `system.driver` is there once the tests run. `options` go to
 * createSystem; `ready(system)` runs after the start, still in the set-up
 * (signing in, waiting for a stream). The 3D world is off unless `options`
 * say `webgl: true`: drawn in software it takes the cores the test needs.
 */
export function systemForSuite(options = {}, { startTimeoutMs = 180_000, ready } = {}) {
  const system = createSystem({ webgl: false, ...options });
  let showLog = false;

  before(async () => {
    try {
      await system.start();
      await ready?.(system);
    } catch (error) {
      showLog = true;
      throw error;
    }
  }, { timeout: startTimeoutMs });

  afterEach((context) => {
    if (!context.passed) showLog = true;
  });

  after(async () => {
    await system.stop({ showLog });
  });

  return system;
}

/**
 * The same for a suite of page-script tests: the fixture page server and one
 * headless Chromium for the whole `describe`. `ready({ browser, pages })` runs
 * once both are up; `args` are more Chromium switches.
 */
export function chromiumForSuite({ ready, args } = {}) {
  const harness = { browser: undefined, pages: undefined };

  before(async () => {
    harness.pages = await startFixtureServer();
    harness.browser = await startChromium(args);
    await ready?.(harness);
  }, { timeout: 60_000 });

  after(async () => {
    await harness.browser?.quit();
    await harness.pages?.close();
  });

  return harness;
}
