// What each animation running on the signed-in page at rest costs: web-process
// CPU with all of them running, with each one paused in turn, and with all
// paused, in one run (see ./run for the host it expects).
//   node bench/page/animations.mjs [SECONDS]
import { signInThroughPage } from '../../e2e/lib/page.mjs';
import { createSystem } from '../../e2e/lib/system.mjs';
import { idleCpu, settleOnWorldWithout3d } from './cpu.mjs';

const seconds = Number(process.argv[2] ?? 10);
const user = { email: 'ada@harbour.test', password: 'standin-ada-2030' };

// Every animation and transition now in the page, kept for pausing by index.
const listAnimations = `
  window.__animations = document.getAnimations().filter((a) => a.playState === 'running');
  const label = (el) => {
    if (!el || !el.tagName) return '?';
    const named = el.closest('[aria-label]');
    const data = [...el.attributes].map((a) => a.name).filter((n) => n.startsWith('data-')).join(' ');
    return el.tagName.toLowerCase() + (data ? ' [' + data + ']' : '') + (named ? ' in "' + named.getAttribute('aria-label') + '"' : '');
  };
  return window.__animations.map((a) => ({
    name: a.animationName ?? (a.transitionProperty ? 'transition ' + a.transitionProperty : a.id || 'script'),
    target: label(a.effect?.target),
    infinite: a.effect?.getTiming().iterations === Infinity,
  }));`;

const system = createSystem({ cloud: true, keyring: true });
try {
  await system.start();
  const { driver } = system;
  await driver.manage().setTimeouts({ script: (seconds + 60) * 1000 });
  await signInThroughPage(driver, user);
  await settleOnWorldWithout3d(driver);
  const animations = await driver.executeScript(listAnimations);
  const all = await idleCpu(system.display, seconds);
  console.log(`signed in, 3D off, at rest: web process CPU ${all.toFixed(1)} % of one core (${seconds} s each)`);
  console.log(`${animations.length} running animations; CPU with each one paused:`);
  for (const [index, animation] of animations.entries()) {
    await driver.executeScript('window.__animations[arguments[0]].pause()', index);
    const without = await idleCpu(system.display, seconds);
    await driver.executeScript('window.__animations[arguments[0]].play()', index);
    console.log(
      `  ${without.toFixed(1).padStart(6)} %  ${animation.name}${animation.infinite ? ' (endless)' : ''} on ${animation.target}`,
    );
  }
  await driver.executeScript('for (const a of window.__animations) a.pause()');
  console.log(`  ${(await idleCpu(system.display, seconds)).toFixed(1).padStart(6)} %  all of them paused`);
  await system.stop();
} catch (error) {
  console.error(error);
  await system.stop({ showLog: true });
  process.exitCode = 1;
}
