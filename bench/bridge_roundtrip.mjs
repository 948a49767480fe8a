// Times round trips from the page through the host's dispatcher and back, in
// the host's real window, with the interface's own bridge module, beside a
// bare WebKitGTK window (bench/bare_window) that answers every call with null
// through the same scheme, user script and reply handler. The two run side by
// side and are timed in turn, round after round, so both meet the same load;
// each figure is the median of its rounds. Calls are made one after another
// (each waits for its answer) and with 16 in flight, on the interface's page
// and on a page without the interface (one of its style sheets shown as a
// document), so the page's share and the host's share can be told apart.
import { readdir } from 'node:fs/promises';
import { join } from 'node:path';
import { appOrigin, installBridge } from '../e2e/lib/page.mjs';
import { createSystem, root, until } from '../e2e/lib/system.mjs';

const calls = Number(process.argv[2] ?? 2000);
const rounds = Number(process.argv[3] ?? 5);
const warmUp = 100;
const dist = process.env.OLVY_WEB_DIST ?? join(root, 'build/web-dist');
const reference = process.env.OLVY_BARE_WINDOW ?? join(root, 'build/release/bench/olvy-bare-window');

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

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

async function open(system, address) {
  await system.driver.get(address);
  await until(
    'the page',
    async () => (await system.driver.executeScript('return document.readyState')) === 'complete',
    30_000,
  );
  await installBridge(system.driver);
}

const styleSheet = (await readdir(join(dist, 'assets'))).find((file) => file.endsWith('.css'));
if (!styleSheet) throw new Error(`no style sheet in ${dist}/assets`);
const pages = [
  { name: 'interface page', address: `${appOrigin}/?webgl=off` },
  { name: 'page without the interface', address: `${appOrigin}/assets/${styleSheet}` },
];
const call = { cmd: 'is_path_accessible', args: { path: '/' } };

const ours = createSystem();
const bare = createSystem({ program: reference, programArgs: ['--dist', dist] });
try {
  await Promise.all([ours.start(), bare.start()]);
  for (const system of [ours, bare]) await system.driver.manage().setTimeouts({ script: 600_000 });
  console.log(`bridge round trips, ${calls} calls a round, ${rounds} rounds taken in turn (median calls/s)`);
  console.log(`${''.padEnd(28)} ${'in flight'.padStart(9)} ${'host'.padStart(9)} ${'bare'.padStart(9)}   host/bare`);
  for (const page of pages) {
    await Promise.all([open(ours, page.address), open(bare, page.address)]);
    for (const inFlight of [1, 16]) {
      const rates = { ours: [], bare: [] };
      for (const system of [ours, bare]) {
        await system.driver.executeAsyncScript(timeCalls, call.cmd, call.args, warmUp, inFlight);
      }
      for (let round = 0; round < rounds; round++) {
        for (const [name, system] of round % 2 === 0
          ? [
              ['ours', ours],
              ['bare', bare],
            ]
          : [
              ['bare', bare],
              ['ours', ours],
            ]) {
          const ms = await system.driver.executeAsyncScript(timeCalls, call.cmd, call.args, calls, inFlight);
          rates[name].push((calls / ms) * 1000);
        }
      }
      const host = median(rates.ours);
      const base = median(rates.bare);
      console.log(
        `${page.name.padEnd(28)} ${String(inFlight).padStart(9)} ${String(Math.round(host)).padStart(9)} ${String(Math.round(base)).padStart(9)}   ${(host / base).toFixed(2)}`,
      );
    }
  }
} catch (error) {
  await Promise.all([ours.stop({ showLog: true }), bare.stop({ showLog: true })]);
  throw error;
} finally {
  await Promise.all([ours.stop(), bare.stop()]);
}
