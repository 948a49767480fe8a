// The set-up every test file shares: one system for the whole `describe`,
// started before its tests and stopped after them, with the processes' output
// shown when a test or the start failed.
import { after, afterEach, before } from 'node:test';
import { createSystem } from './system.mjs';

/**
 * Registers the hooks of a suite that runs against one system and returns that
 * system; `system.driver` is there once the tests run. `options` go to
 * createSystem; `ready(system)` runs after the start, still in the set-up
 * (signing in, waiting for a stream).
 */
export function systemForSuite(options = {}, { startTimeoutMs = 180_000, ready } = {}) {
  const system = createSystem(options);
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
