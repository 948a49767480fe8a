// What each animation running on the signed-in page costs, and what the page
// costs at rest: web-process CPU with all of them running (the page kept
// awake), with each one paused in turn, with all paused, with the orb's breath
// alone changing a few times a second (by steps, and by a timer), and once the
// page has come to rest by itself; all in one run (see ./run for the host).
//   node bench/page/animations.mjs [SECONDS]
import { signInThroughPage } from '../../e2e/lib/page.mjs';
import { createSystem } from '../../e2e/lib/system.mjs';
import { idleCpu, keepAwake, settleOnWorldWithout3d, untilAtRest } from './cpu.mjs';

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

const orb = 'document.querySelector("[data-orb-stand-in]")';
// The breath alone, quantised to about `perSecond` changes a second: its own
// keyframes thinned out, each held until the next (steps).
const steppedBreath = (perSecond) => `
  const orb = ${orb};
  window.__breathName = orb.style.animationName;
  const rules = [...document.styleSheets].flatMap((sheet) => { try { return [...sheet.cssRules]; } catch { return []; } });
  const breath = rules.find((rule) => rule instanceof CSSKeyframesRule && rule.name === window.__breathName);
  const frames = [...breath.cssRules];
  const every = Math.max(1, Math.round(frames.length / (parseFloat(getComputedStyle(orb).animationDuration) * ${perSecond})));
  const kept = frames.filter((_, i) => i % every === 0 || i === frames.length - 1);
  const style = document.getElementById('bench-stepped') ?? document.head.appendChild(Object.assign(document.createElement('style'), { id: 'bench-stepped' }));
  style.textContent = '@keyframes bench-stepped{' + kept.map((frame) => frame.cssText).join('') + '}';
  orb.style.animationName = 'bench-stepped';
  orb.style.animationTimingFunction = 'step-end';
  orb.style.animationPlayState = 'running';`;
// The breath alone, drawn by a timer `perSecond` times a second with no CSS animation.
const timedBreath = (perSecond) => `
  const orb = ${orb};
  orb.style.animationName = 'none';
  const start = performance.now();
  window.__breath = setInterval(() => {
    const phase = (Math.sin(((performance.now() - start) / 1000) * Math.PI * 2 / 3.2) + 1) / 2;
    orb.style.transform = 'scale(' + (0.97 + 0.06 * phase).toFixed(4) + ')';
    orb.style.opacity = (0.88 + 0.12 * phase).toFixed(4);
  }, ${1000 / perSecond});`;
const untimedBreath = `clearInterval(window.__breath);
  if (window.__breathName) ${orb}.style.animationName = window.__breathName;
  ${orb}.style.animationTimingFunction = 'linear';`;

const cpu = async (label) =>
  console.log(`  ${(await idleCpu(system.display, seconds)).toFixed(1).padStart(6)} %  ${label}`);

const system = createSystem({ cloud: true, keyring: true });
try {
  await system.start();
  const { driver } = system;
  await driver.manage().setTimeouts({ script: (seconds + 60) * 1000 });
  await signInThroughPage(driver, user);
  await settleOnWorldWithout3d(driver);
  await driver.executeScript(keepAwake);
  const animations = await driver.executeScript(listAnimations);
  console.log(`signed in, 3D off, web process CPU in % of one core (${seconds} s each):`);
  await cpu(`kept awake by a pointer move a second, ${animations.length} animations running`);
  for (const [index, animation] of animations.entries()) {
    await driver.executeScript('window.__animations[arguments[0]].pause()', index);
    const name = `${animation.name}${animation.infinite ? ' (endless)' : ''} on ${animation.target}`;
    await cpu(`  that one paused: ${name}`);
    await driver.executeScript('window.__animations[arguments[0]].play()', index);
  }
  await driver.executeScript('for (const a of window.__animations) a.pause()');
  await cpu('all of them paused');
  for (const perSecond of [1, 4]) {
    await driver.executeScript(steppedBreath(perSecond));
    await cpu(`the rest paused, the orb's breath in steps, ~${perSecond} a second`);
    await driver.executeScript(untimedBreath);
    await driver.executeScript(timedBreath(perSecond));
    await cpu(`the rest paused, the orb's breath drawn by a timer ${perSecond} times a second`);
    await driver.executeScript(untimedBreath);
  }
  // A fresh page: an animation once paused or played by script no longer follows its CSS play state.
  await settleOnWorldWithout3d(driver);
  console.log(`  (came to rest ${(await untilAtRest(driver)).toFixed(1)} s after settling)`);
  await cpu('the page reloaded and left to come to rest');
  await system.stop();
} catch (error) {
  console.error(error);
  await system.stop({ showLog: true });
  process.exitCode = 1;
}
