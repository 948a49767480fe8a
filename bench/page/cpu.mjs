// Web-process CPU of one run's display, read from /proc.
import { readdir, readFile } from 'node:fs/promises';
import { appOrigin } from '../../e2e/lib/page.mjs';
import { sleep, until } from '../../e2e/lib/system.mjs';

const ticksPerSecond = 100;

// The web processes of the run's display (the host starts them; they inherit its DISPLAY).
async function webProcesses(display) {
  const pids = [];
  for (const entry of await readdir('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const comm = (await readFile(`/proc/${entry}/comm`, 'utf8')).trim();
      if (!comm.startsWith('WebKitWebProces')) continue;
      const environ = (await readFile(`/proc/${entry}/environ`, 'utf8')).split('\0');
      if (environ.includes(`DISPLAY=${display}`)) pids.push(entry);
    } catch {
      // Gone, or not ours to read.
    }
  }
  return pids;
}

async function cpuTicks(pids) {
  let ticks = 0;
  for (const pid of pids) {
    const fields = (await readFile(`/proc/${pid}/stat`, 'utf8')).split(') ')[1].split(' ');
    ticks += Number(fields[11]) + Number(fields[12]);
  }
  return ticks;
}

/** Per cent of one core the web processes used over `seconds` of doing nothing. */
export async function idleCpu(display, seconds) {
  const pids = await webProcesses(display);
  if (pids.length === 0) throw new Error('no web process found for the run’s display');
  const before = await cpuTicks(pids);
  const start = process.hrtime.bigint();
  await sleep(seconds * 1000);
  const elapsed = Number(process.hrtime.bigint() - start) / 1e9;
  return (((await cpuTicks(pids)) - before) / ticksPerSecond / elapsed) * 100;
}

/** The signed-in world with 3D off, given a few seconds to settle before a reading. */
export async function settleOnWorldWithout3d(driver) {
  await driver.get(`${appOrigin}/?webgl=off`);
  await until(
    'the world’s 2D orb',
    () => driver.executeScript('return !!document.querySelector("[data-orb-stand-in]")'),
    30_000,
  );
  await sleep(3_000);
}

/**
 * Waits until the page has come to rest (no input and no content change for a
 * while: ambient motion then holds still) and returns the seconds it took.
 */
export async function untilAtRest(driver) {
  const start = Date.now();
  await until(
    'the page at rest',
    () => driver.executeScript('return document.documentElement.hasAttribute("data-at-rest") || null'),
    60_000,
  );
  return (Date.now() - start) / 1000;
}

/** Keeps the page awake with a pointer move each second, as a user's hand on the mouse would. */
export const keepAwake = `window.__awake = setInterval(() => window.dispatchEvent(new Event('pointermove')), 1000);
  window.dispatchEvent(new Event('pointermove'));`;
