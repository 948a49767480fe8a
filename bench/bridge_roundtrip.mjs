// Times round trips from the page through the host's dispatcher and back,
// in the host's real window, with the interface's own bridge module. Calls
// are made one after another (each waits for its answer) and, separately,
// with 16 in flight at once.
import { installBridge } from '../e2e/lib/page.mjs';
import { createSystem } from '../e2e/lib/system.mjs';

const calls = Number(process.argv[2] ?? 2000);
const warmUp = 100;

// Runs in the page: `count` calls of `cmd`, `inFlight` at a time; answers the elapsed milliseconds.
const timeCalls = `
  const [cmd, args, count, inFlight, done] = arguments;
  const { invoke } = window.__olvyE2E;
  const settle = (promise) => promise.then(() => {}, () => {});
  (async () => {
    const start = performance.now();
    let next = 0;
    const lane = async () => { while (next < count) { next += 1; await settle(invoke(cmd, args)); } };
    await Promise.all(Array.from({ length: inFlight }, lane));
    done(performance.now() - start);
  })();`;

const cases = [
  { name: 'is_path_accessible("/")', cmd: 'is_path_accessible', args: { path: '/' } },
  { name: 'unknown command (dispatcher error)', cmd: 'no_such_command', args: {} },
];

const system = createSystem();
try {
  await system.start();
  const { driver } = system;
  await driver.manage().setTimeouts({ script: 600_000 });
  await installBridge(driver);
  console.log(`bridge round trips in the real window (${calls} calls each)`);
  for (const { name, cmd, args } of cases) {
    for (const inFlight of [1, 16]) {
      await driver.executeAsyncScript(timeCalls, cmd, args, warmUp, inFlight);
      const ms = await driver.executeAsyncScript(timeCalls, cmd, args, calls, inFlight);
      const perSecond = Math.round((calls / ms) * 1000);
      console.log(`${name.padEnd(38)} ${String(inFlight).padStart(2)} in flight  ${String(perSecond).padStart(7)} calls/s  ${(ms / calls).toFixed(3)} ms/call`);
    }
  }
} catch (error) {
  await system.stop({ showLog: true });
  throw error;
} finally {
  await system.stop();
}
