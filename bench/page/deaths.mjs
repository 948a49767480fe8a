// Leaves the signed-in page open and idle with 3D off for MINUTES, and counts
// the deaths of its web process the host logs (each is reloaded, up to the
// host's limit). Run it once per painting setting to compare them, e.g.
//   WEBKIT_SKIA_ENABLE_CPU_RENDERING=0 node bench/page/deaths.mjs 60
//   node bench/page/deaths.mjs 60
import { readFile } from 'node:fs/promises';
import { appOrigin, signInThroughPage } from '../../e2e/lib/page.mjs';
import { createSystem, sleep, until } from '../../e2e/lib/system.mjs';

const minutes = Number(process.argv[2] ?? 60);
const user = { email: 'ada@harbour.test', password: 'standin-ada-2030' };
const painting = process.env.WEBKIT_SKIA_ENABLE_CPU_RENDERING ?? '(host’s choice)';

const system = createSystem({ cloud: true, keyring: true });
try {
  await system.start();
  const { driver } = system;
  await driver.get(`${appOrigin}/?webgl=off`);
  await signInThroughPage(driver, user);
  await until(
    'the signed-in page',
    () => driver.executeScript('return !!document.querySelector("[data-orb-stand-in]")'),
    30_000,
  );
  system.expectPageDeaths();
  const start = Date.now();
  const end = start + minutes * 60_000;
  while (Date.now() < end && system.hostEnded() === null) await sleep(5_000);
  const log = await readFile(system.logFile, 'utf8');
  const gaveUp = log.includes('is not loaded again');
  const ran = ((Date.now() - start) / 60_000).toFixed(1);
  console.log(
    `WEBKIT_SKIA_ENABLE_CPU_RENDERING=${painting}: ${system.pageDeaths.length} web process deaths in ${ran} min` +
      ` (${system.pageDeaths.join(', ') || 'none'})${gaveUp ? '; the host stopped reloading' : ''}` +
      `${system.hostEnded() ? `; the host ended: ${system.hostEnded()}` : ''}`,
  );
} catch (error) {
  await system.stop({ showLog: true });
  throw error;
} finally {
  await system.stop();
}
