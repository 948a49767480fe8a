// Puts the interface's own bridge module (web/src/lib/native/bridge.ts) into the page
// under test, so the tests reach the host exactly as the interface does.
import { createHash } from 'node:crypto';
import { readFileSync } from 'node:fs';
import { mkdir, readFile, rename, writeFile } from 'node:fs/promises';
import { join } from 'node:path';
import { By, Key, Origin } from 'selenium-webdriver';
import { root, until } from './system.mjs';

/** The origin the host serves the interface from. */
export const appOrigin = 'olvy://localhost';

// Loading the TypeScript compiler costs about a second of CPU, so the transpiled module is kept
// under build/, keyed by its source, and only a changed source loads the compiler.
let installScript;
async function bridgeScript() {
  if (installScript) return installScript;
  const source = readFileSync(join(root, 'web/src/lib/native/bridge.ts'), 'utf8');
  const cached = join(root, 'build/e2e', `bridge-${createHash('sha256').update(source).digest('hex').slice(0, 16)}.js`);
  let outputText = await readFile(cached, 'utf8').catch(() => null);
  if (outputText === null) {
    const { default: ts } = await import('typescript');
    ({ outputText } = ts.transpileModule(source, {
      compilerOptions: { module: ts.ModuleKind.CommonJS, target: ts.ScriptTarget.ES2022 },
    }));
    // Files run side by side: each writes its own copy and renames it into place.
    await mkdir(join(root, 'build/e2e'), { recursive: true });
    const own = `${cached}.${process.pid}`;
    await writeFile(own, outputText);
    await rename(own, cached);
  }
  installScript = `(function () {
  const exports = {};
  ${outputText}
  window.__olvyE2E = exports;
})();`;
  return installScript;
}

export async function installBridge(driver) {
  await driver.executeScript(await bridgeScript());
}

// Calls a host command through the bridge module; answers {ok, value, keys}
// or {ok, error}. `keys` is the answer's key order as the page sees it (the
// WebDriver transport does not keep key order).
export function invoke(driver, cmd, args = {}) {
  return driver.executeAsyncScript(
    `const [cmd, args, done] = arguments;
     window.__olvyE2E.invoke(cmd, args).then(
       (value) => done({ ok: true, value, keys: value !== null && typeof value === 'object' ? Object.keys(value) : null }),
       (error) => done({ ok: false, error: typeof error === 'string' ? error : String(error && error.message) }));`,
    cmd,
    args,
  );
}

// Starts recording the payloads of a host event in window.__olvyEvents[event].
export function record(driver, event) {
  return driver.executeAsyncScript(
    `const [event, done] = arguments;
     window.__olvyEvents = window.__olvyEvents || {};
     window.__olvyEvents[event] = [];
     // One listener per event: recording again starts a fresh list, never a second copy of each event.
     window.__olvyListening = window.__olvyListening || {};
     if (window.__olvyListening[event]) return done(true);
     window.__olvyListening[event] = true;
     window.__olvyE2E.listen(event, (payload) => window.__olvyEvents[event].push(payload)).then(() => done(true));`,
    event,
  );
}

export function recorded(driver, event) {
  return driver.executeScript('return (window.__olvyEvents || {})[arguments[0]] || [];', event);
}

export function hasBridge(driver) {
  return driver.executeScript('return window.__olvyE2E.hasBridge();');
}

const signInForm = 'document.querySelector(\'form[aria-label="Sign in"]\')';

/** True while the sign-in page shows its form. */
export function onSignInPage(driver) {
  return driver.executeScript(`return !!${signInForm}`);
}

/** Fills the sign-in form and submits it, through the page's own events as the user would. */
export function submitSignIn(driver, { email, password }) {
  return driver.executeScript(
    `const [email, password] = arguments;
     const setter = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set;
     for (const [name, value] of [['email', email], ['password', password]]) {
       const input = ${signInForm}.querySelector('input[name="' + name + '"]');
       setter.call(input, value);
       input.dispatchEvent(new Event('input', { bubbles: true }));
     }
     ${signInForm}.querySelector('button[type="submit"]').click();`,
    email,
    password,
  );
}

/** Waits for the sign-in form, signs in as `account` and waits for the signed-in page. */
export async function signInThroughPage(driver, account) {
  await until('the sign-in page', () => onSignInPage(driver), 20_000);
  await submitSignIn(driver, account);
  await until('the signed-in page', async () => (await driver.getCurrentUrl()) === `${appOrigin}/`, 20_000);
}

const chatForm = 'form[aria-label="Send a message"]';

/**
 * Waits for the chat's message form: the conversation drawer on the signed-in
 * page, open and done sliding in, or a chat window's.
 */
export function untilChatShown(driver) {
  // At rest: open, flush with the window's right edge, and in the same place at two polls in a
  // row (a spring passes the edge on its way). Polls, not animation frames: a page behind
  // another window may draw no frames.
  let last = null;
  return until(
    'the chat',
    async () => {
      const state = await driver.executeScript(
        `const form = document.querySelector('${chatForm}');
         const drawer = form?.closest('[aria-label="Conversation drawer"]');
         if (!form) return null;
         if (!drawer) return 'window';
         const box = drawer.getBoundingClientRect();
         return JSON.stringify({
           open: drawer.dataset.open === 'true',
           atEdge: Math.abs(box.right - window.innerWidth) < 1,
           box,
         });`,
      );
      if (state === null || state === 'window') return state && true;
      const { open, atEdge } = JSON.parse(state);
      const atRest = open && atEdge && state === last;
      last = state;
      return atRest || null;
    },
    20_000,
  );
}

/**
 * Opens the chat window of the companion with `companionId` as the main window
 * reopens detached chats at start: listed in page storage, then a reload.
 * Answers the main window's handle and the chat window's; the driver is left
 * on the chat window.
 */
export async function openCompanionChat(driver, companionId) {
  const main = await driver.getWindowHandle();
  await driver.executeScript(
    `localStorage.setItem('olvy_detached_chats', JSON.stringify([arguments[0]]))`,
    companionId,
  );
  // The reloaded main window pops the chat out at once; its drawer is never at rest to wait for.
  await driver.navigate().refresh();
  const chat = await until(
    'the chat window',
    async () => (await driver.getAllWindowHandles()).find((handle) => handle !== main) ?? null,
    20_000,
  );
  await driver.switchTo().window(chat);
  await untilChatShown(driver);
  return { main, chat };
}

/** From a chat window: "Dock" closes it, and the driver goes back to the main window's open drawer. */
export async function dockCompanionChat(driver, main) {
  await clickOn(driver, await driver.findElement(By.css('button[title="Dock back into main window"]')));
  await driver.switchTo().window(main);
  await untilChatShown(driver);
}

// Real input: WebDriver actions reach the page as the window's own pointer and
// key events, not as events made by page script.

/**
 * Moves the pointer onto an element and clicks it. The driver aims in the
 * page's CSS pixels, but the pointer lands in the web view's own pixels; when
 * the page is zoomed the two differ, so the point is scaled by the zoom.
 */
export async function clickOn(driver, element) {
  // A detached window zooms its content with CSS zoom, under which this
  // engine's boxes stay in unzoomed pixels: the point is scaled by that too.
  const { zoom, x, y } = await driver.executeScript(
    `const box = arguments[0].getBoundingClientRect();
     let cssZoom = 1;
     for (let e = arguments[0]; e; e = e.parentElement) cssZoom *= Number.parseFloat(getComputedStyle(e).zoom) || 1;
     return { zoom: (window.outerWidth / window.innerWidth) * cssZoom, x: box.left + box.width / 2, y: box.top + box.height / 2 };`,
    element,
  );
  if (Math.abs(zoom - 1) < 0.01) {
    await driver.actions().move({ origin: element }).click().perform();
    return;
  }
  await driver
    .actions()
    .move({ origin: Origin.VIEWPORT, x: Math.round(x * zoom), y: Math.round(y * zoom) })
    .click()
    .perform();
}

/**
 * A right click on the element's centre, with the point scaled by the page zoom as in clickOn.
 * This driver reports the right button's release as the left one's, so the engine keeps the right
 * button down and takes a later press as a chord (no pointerdown): a drag after it starts nothing.
 */
export async function contextClickOn(driver, element) {
  const { zoom, x, y } = await driver.executeScript(
    `const box = arguments[0].getBoundingClientRect();
     return { zoom: window.outerWidth / window.innerWidth, x: box.left + box.width / 2, y: box.top + box.height / 2 };`,
    element,
  );
  await driver
    .actions()
    .move({ origin: Origin.VIEWPORT, x: Math.round(x * zoom), y: Math.round(y * zoom) })
    .contextClick()
    .perform();
}

/**
 * Presses at `from` and lets go at `to` (page pixels), moving in a few steps
 * as a hand does. The points are scaled by the page zoom, like clickOn's.
 */
export async function dragAcross(driver, from, to) {
  const zoom = await driver.executeScript('return window.outerWidth / window.innerWidth');
  const at = (x, y) => ({ origin: Origin.VIEWPORT, x: Math.round(x * zoom), y: Math.round(y * zoom) });
  let actions = driver.actions().move(at(from.x, from.y)).press();
  for (const step of [0.1, 0.3, 0.6, 0.9, 1]) {
    actions = actions.move({ ...at(from.x + (to.x - from.x) * step, from.y + (to.y - from.y) * step), duration: 40 });
  }
  await actions.release().perform();
}

/** Clicks the button that reads `text`. */
export async function clickButton(driver, text) {
  const button = await driver.findElement(By.xpath(`//button[normalize-space()=${JSON.stringify(text)}]`));
  await clickOn(driver, button);
}

/**
 * Clicks what `locator` finds until `reached` holds. A page still settling into
 * place can move the element from under a click, or swap it for a new one, and
 * the user would click again; so does this.
 */
export function clickUntil(driver, locator, what, reached, limitMs = 20_000) {
  return until(
    what,
    async () => {
      if (await reached()) return true;
      const [element] = await driver.findElements(locator);
      // Not there yet: look again at the next poll rather than wait out a click that never happened.
      if (!element) return null;
      await driver.executeScript("arguments[0].scrollIntoView({ block: 'nearest' })", element);
      await clickOn(driver, element);
      return until(what, reached, 3_000).catch(() => null);
    },
    limitMs,
  );
}

/** Signs in as a user does: a click into the email field, typing, Tab, typing, a click on the button. */
export async function typeSignIn(driver, { email, password }) {
  const form = await driver.findElement(By.css('form[aria-label="Sign in"]'));
  await clickOn(driver, await form.findElement(By.css('input[name="email"]')));
  await driver.actions().sendKeys(email).perform();
  await driver.actions().sendKeys(Key.TAB, password).perform();
  await clickOn(driver, await form.findElement(By.css('button[type="submit"]')));
}

/**
 * Types `text` into the chat's field as a user would and presses Enter.
 * WebDriver's own typing focuses the field first: with GTK's animations off a
 * click alone did not always leave it focused.
 */
export async function sendChatMessage(driver, text) {
  const field = await driver.findElement(By.css(`${chatForm} textarea[name="message"]`));
  await driver.executeScript("arguments[0].scrollIntoView({ block: 'center' })", field);
  await clickOn(driver, field);
  await field.sendKeys(text);
  await until('the message typed', async () => ((await field.getAttribute('value')) === text ? true : null), 5_000);
  // While a reply is under way the button stops it; Enter still sends.
  await field.sendKeys(Key.ENTER);
}

const searchButton = By.css('button[aria-label="Jump to a companion or view"]');
const paletteRow = (kind, label) =>
  By.xpath(`//li[@data-kind="${kind}"][.//*[@data-row-label][normalize-space()=${JSON.stringify(label)}]]`);
const shellView = (driver) =>
  driver.executeScript("return document.querySelector('[data-shell-mode]')?.dataset.view ?? null");

/** Opens the top bar's jump palette and waits for the row of `kind` ("view" or "companion") that reads `label`. */
export async function openPaletteAt(driver, kind, label) {
  const row = paletteRow(kind, label);
  await clickUntil(driver, searchButton, 'the jump palette', async () => (await driver.findElements(row)).length > 0);
  return driver.findElement(row);
}

/**
 * Opens a content view by its label in the shell's navigation (the top bar's
 * jump palette), as a user clicks it; the one place whole-system tests name
 * how views are reached.
 */
export async function openView(driver, label) {
  const row = await openPaletteAt(driver, 'view', label);
  const id = await row.getAttribute('data-view');
  // The marketplace is a place in the world, not a view of its own.
  const target = id === 'marketplace' ? 'world' : id;
  const rowButton = By.xpath(`${paletteRow('view', label).value}//button`);
  return clickUntil(driver, rowButton, `the ${label} view`, async () => {
    const open = (await driver.findElements(paletteRow('view', label))).length > 0;
    return !open && (await shellView(driver)) === target;
  });
}

/** Whether the shell shows the view of that label now. */
export async function isViewShown(driver, label) {
  const shown = await driver.executeScript("return document.querySelector('[data-shell-mode]')?.dataset.viewLabel ?? null");
  return shown === label;
}

/**
 * Shows a view that has no place in the navigation, as other views reach it:
 * the window event "olvy-navigate" with `{nav}`, sent until what `shown`
 * finds is there (the shell listens only once its code has loaded).
 */
export function navigateTo(driver, nav, shown) {
  return until(
    `the ${nav} view`,
    async () => {
      const [found] = await driver.findElements(shown);
      if (found) return found;
      await driver.executeScript(
        "window.dispatchEvent(new CustomEvent('olvy-navigate', { detail: { nav: arguments[0] } }))",
        nav,
      );
      return null;
    },
    30_000,
  );
}

const profileButton = By.css('button[aria-label="Profile"]');
const profileName = By.css('[data-profile-name]');

export async function openProfileMenu(driver) {
  await until('the profile button', async () => ((await driver.findElements(profileButton)).length > 0 ? true : null), 20_000);
  await clickUntil(driver, profileButton, 'the profile menu', async () => (await driver.findElements(profileName)).length > 0);
}

/** Who is signed in: the name at the top of the profile menu, read with the menu opened and closed again. */
export async function signedInName(driver) {
  await openProfileMenu(driver);
  // Its text is read from the page: the name is cut to the menu's width, which WebDriver's text reading skips.
  const name = await driver.executeScript("return document.querySelector('[data-profile-name]')?.textContent ?? ''");
  await driver.actions().sendKeys(Key.ESCAPE).perform();
  await until('the profile menu closed', async () => ((await driver.findElements(profileName)).length === 0 ? true : null), 5_000);
  return name;
}

/** Waits until the profile menu names `name` as signed in. */
export function untilSignedInAs(driver, name, limitMs = 20_000) {
  return until(`${name} signed in`, async () => ((await signedInName(driver)) === name ? true : null), limitMs);
}

/** "Log out" from the profile menu; answers once the sign-in page, loaded afresh, shows. */
export async function logOut(driver) {
  await openProfileMenu(driver);
  // The sign-in form can show for a moment before the page is loaded again: the mark tells the new page.
  await driver.executeScript('window.__beforeLogOut = true');
  await clickUntil(driver, By.xpath('//button[@role="menuitem"][normalize-space()="Log out"]'), 'the sign-in page', async () =>
    (await driver.executeScript('return !window.__beforeLogOut')) && onSignInPage(driver),
  );
}

const settingsRail = '//nav[@aria-label="Settings sections"]';

/**
 * Opens the settings from the application menu ("Settings…"), then the
 * section whose rail button reads `label`, as a user does.
 */
export async function openSettings(system, driver, label) {
  const rail = By.xpath(settingsRail);
  await until(
    'the settings window',
    async () => {
      if ((await driver.findElements(rail)).length > 0) return true;
      // The item is chosen again after a short wait: a page that had not yet started listening
      // lost the first one, and choosing it again once the settings show changes nothing.
      await system.chooseMenuItem('Olvy OS > Settings\u2026');
      return until('the settings rail', async () => ((await driver.findElements(rail)).length > 0 ? true : null), 2_000).catch(
        () => null,
      );
    },
    20_000,
  );
  const button = By.xpath(`${settingsRail}//button[normalize-space()=${JSON.stringify(label)}]`);
  return clickUntil(driver, button, `the ${label} section`, async () => {
    const [found] = await driver.findElements(button);
    return found !== undefined && (await found.getAttribute('aria-pressed')) === 'true';
  });
}

// Screenshots are for a person to look at, and each takes about a second on a busy machine:
// OLVY_E2E_SCREENSHOTS=off leaves them out (scripts/test does).
const screenshotsOff = process.env.OLVY_E2E_SCREENSHOTS === 'off';

/** Writes a screenshot already taken (base64 PNG) to build/screenshots/{name}.png. */
export async function keepScreenshot(name, base64) {
  if (screenshotsOff) return;
  const folder = join(root, 'build/screenshots');
  await mkdir(folder, { recursive: true });
  await writeFile(join(folder, `${name}.png`), base64, 'base64');
}

/** Saves what the window shows to build/screenshots/{name}.png, for a person to look at. */
export async function saveScreenshot(driver, name) {
  if (screenshotsOff) return;
  await keepScreenshot(name, await driver.takeScreenshot());
}

/** As saveScreenshot, once two frames have been drawn: a busy page paints only a few times a second. */
export async function saveScreenshotAfterPaint(driver, name) {
  if (screenshotsOff) return;
  await driver.executeAsyncScript('requestAnimationFrame(() => requestAnimationFrame(arguments[arguments.length - 1]))');
  await saveScreenshot(driver, name);
}
