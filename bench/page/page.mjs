// Measures the interface in the host's real window under Xvfb, each figure
// beside its reference measured in the same run (see ./run).
import { readdir, readFile, stat } from 'node:fs/promises';
import { createRequire } from 'node:module';
import { join } from 'node:path';
import { appOrigin, navigateTo, openView, signInThroughPage } from '../../e2e/lib/page.mjs';
import { createSystem, root, sleep, until } from '../../e2e/lib/system.mjs';
import { idleCpu, settleOnWorldWithout3d, untilAtRest } from './cpu.mjs';

// WebDriver's package is installed for the whole-system tests only.
const { By } = createRequire(join(root, 'e2e/package.json'))('selenium-webdriver');

const idleSeconds = Number(process.argv[2] ?? 20);
const dist = process.env.OLVY_WEB_DIST ?? join(root, 'build/web-dist');
const user = { email: 'ada@harbour.test', password: 'standin-ada-2030' };

// Every CSS animation and transition stopped, and no script gets another animation frame.
const stopAnimations = `
  const style = document.createElement('style');
  style.textContent = '*, *::before, *::after { animation: none !important; transition: none !important; }';
  document.head.appendChild(style);
  window.requestAnimationFrame = () => 0;`;

const installCounter = `
  if (window.__draws !== undefined) return;
  window.__draws = 0;
  for (const type of [window.WebGLRenderingContext, window.WebGL2RenderingContext]) {
    if (!type) continue;
    for (const name of ['drawArrays', 'drawElements', 'drawArraysInstanced', 'drawElementsInstanced']) {
      const original = type.prototype[name];
      if (typeof original !== 'function') continue;
      type.prototype[name] = function (...args) { window.__draws += 1; return original.apply(this, args); };
    }
  }`;

// Draw calls and page frames over `seconds`.
const drawsOver = (driver, seconds) =>
  driver.executeAsyncScript(
    `const [ms, done] = arguments;
     const before = window.__draws;
     let frames = 0;
     const end = performance.now() + ms;
     const tick = (now) => (now < end ? (frames += 1, requestAnimationFrame(tick)) : done({ draws: window.__draws - before, frames }));
     requestAnimationFrame(tick);`,
    seconds * 1000,
  );

// The scripts the page loaded, decoded, and whether the 3D library is among them.
// The app's own scheme gives no resource timings, so the entry script and the
// module preloads the bundle adds before each lazy import (the lazy chunk and
// what it imports) name the rest.
const loadedScripts = `
  const sizes = new Map();
  for (const e of performance.getEntriesByType('resource')) if (e.name.endsWith('.js')) sizes.set(e.name, e.decodedBodySize);
  for (const el of document.querySelectorAll('script[src], link[rel="modulepreload"]')) {
    const url = el.src || el.href;
    if (url.endsWith('.js') && !sizes.has(url)) sizes.set(url, 0);
  }
  return { files: [...sizes.keys()].map((name) => name.replace(/^.*\\//, '')), decoded: [...sizes.values()], three: window.__THREE__ !== undefined };`;

async function scriptBytes(files, decoded) {
  let sum = 0;
  for (const [i, file] of files.entries()) {
    // A custom scheme may report no sizes; the file in the build is the same bytes.
    sum += decoded[i] > 0 ? decoded[i] : (await stat(join(dist, 'assets', file)).catch(() => ({ size: 0 }))).size;
  }
  return sum;
}

async function entryChunk() {
  const html = await readFile(join(dist, 'index.html'), 'utf8');
  const src = /<script[^>]*type="module"[^>]*src="\/(assets\/[^"]+\.js)"/.exec(html)?.[1];
  if (!src) throw new Error('index.html names no entry script');
  const all = (await readdir(join(dist, 'assets'))).filter((file) => file.endsWith('.js'));
  let total = 0;
  for (const file of all) total += (await stat(join(dist, 'assets', file))).size;
  return { name: src, size: (await stat(join(dist, src))).size, total };
}

const kb = (bytes) => `${(bytes / 1024).toFixed(1)} KB`;
const line = (label, ours, reference, verdict) =>
  console.log(
    `${label.padEnd(58)} ${String(ours).padStart(12)}  reference ${String(reference).padStart(12)}  ${verdict}`,
  );

const system = createSystem({ cloud: true, keyring: true });
try {
  await system.start();
  const { driver } = system;
  await driver.manage().setTimeouts({ script: (idleSeconds + 60) * 1000 });

  // The sign-in page, signed out, with WebGL off and on.
  const signIn = {};
  for (const webgl of ['off', 'on']) {
    await driver.get(`${appOrigin}/login${webgl === 'off' ? '?webgl=off' : ''}`);
    await until(
      'the sign-in form',
      () => driver.executeScript('return !!document.querySelector(\'form[aria-label="Sign in"]\')'),
      30_000,
    );
    if (webgl === 'on')
      await until(
        'the 3D sea',
        () => driver.executeScript('return !!document.querySelector("canvas[data-sea-canvas]")'),
        30_000,
      );
    const loaded = await driver.executeScript(loadedScripts);
    signIn[webgl] = { bytes: await scriptBytes(loaded.files, loaded.decoded), three: loaded.three };
  }

  await signInThroughPage(driver, user);

  // Idle with 3D off, then the same page with every animation stopped.
  await settleOnWorldWithout3d(driver);
  const restAfter = await untilAtRest(driver);
  const idle = await idleCpu(system.display, idleSeconds);
  await driver.executeScript(stopAnimations);
  await sleep(1_000);
  const still = await idleCpu(system.display, idleSeconds);

  // 3D on: draws a frame with the world on top, then behind the team board.
  await driver.get(`${appOrigin}/`);
  await until(
    'the world’s canvases',
    () => driver.executeScript("return document.querySelectorAll('[data-swarm-stage] canvas').length >= 2 || null"),
    30_000,
  );
  await driver.executeScript(installCounter);
  await driver.executeScript("document.querySelector('[data-swarm-stage]').scrollIntoView({ block: 'center' })");
  await sleep(3_000);
  const shown = await drawsOver(driver, 10);
  const shownCpu = await idleCpu(system.display, idleSeconds);
  await navigateTo(driver, 'dashboard', By.css('[data-card]'));
  await sleep(1_000);
  const covered = await drawsOver(driver, idleSeconds);
  const coveredCpu = await idleCpu(system.display, idleSeconds);
  await openView(driver, 'World');

  const entry = await entryChunk();
  const perFrame = ({ draws, frames }) => (frames === 0 ? 0 : draws / frames).toFixed(2);
  const painting = process.env.WEBKIT_SKIA_ENABLE_CPU_RENDERING ?? '(host’s choice)';
  console.log(`the page at rest (${idleSeconds} s per idle figure, web process CPU in % of one core)`);
  console.log(`painting: WEBKIT_SKIA_ENABLE_CPU_RENDERING=${painting}`);
  console.log(`signed in, 3D off: the page came to rest ${restAfter.toFixed(1)} s after settling`);
  line(
    'idle, signed in, 3D off, at rest: web process CPU %',
    idle.toFixed(1),
    `${still.toFixed(1)} (all animation stopped)`,
    `${(idle - still).toFixed(1)} points above (goal ≤ 5)`,
  );
  line(
    '3D on, team board over the world: draws a frame',
    perFrame(covered),
    `${perFrame(shown)} (world on top)`,
    covered.draws === 0 ? 'none while covered (goal 0)' : `${covered.draws} draws while covered (goal 0)`,
  );
  line(
    '3D on, world on top: web process CPU %',
    shownCpu.toFixed(1),
    `${still.toFixed(1)} (all animation stopped)`,
    '',
  );
  line(
    '3D on, team board over the world: web process CPU %',
    coveredCpu.toFixed(1),
    `${still.toFixed(1)} (all animation stopped)`,
    '',
  );
  line(
    'sign-in page, WebGL off: decoded scripts',
    kb(signIn.off.bytes),
    `${kb(signIn.on.bytes)} (WebGL on)`,
    signIn.off.three ? 'the 3D library loaded (goal: not)' : 'no 3D library loaded (goal met)',
  );
  line(`entry chunk ${entry.name}`, kb(entry.size), `${kb(entry.total)} (all scripts)`, '');
} catch (error) {
  await system.stop({ showLog: true });
  throw error;
} finally {
  await system.stop();
}
