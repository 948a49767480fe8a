// The main window's zoom and the diagnostics actions, used as a person
// would: the View menu, a reload, the "Reveal log" button.
import assert from 'node:assert/strict';
import { dirname, join } from 'node:path';
import { describe, it } from 'node:test';
import { By } from 'selenium-webdriver';
import {
  clickOn,
  installBridge,
  onSignInPage,
  openSettings,
  record,
  recorded,
  typeSignIn,
  untilSignedInAs,
} from '../lib/page.mjs';
import { systemForSuite } from '../lib/suite.mjs';
import { until } from '../lib/system.mjs';

const appOrigin = 'olvy://localhost';
// The stand-in's seeded user (cloud-standin/README.md).
const user = { email: 'ada@harbour.test', password: 'standin-ada-2030' };

describe('the page zoom and the diagnostics', { timeout: 240_000 }, () => {
  let driver;
  const system = systemForSuite(
    { cloud: true, keyring: true },
    {
      ready: async (started) => {
        driver = started.driver;
        await until('the sign-in page', () => onSignInPage(driver), 20_000);
        await typeSignIn(driver, user);
        await until('the signed-in page', async () => (await driver.getCurrentUrl()) === `${appOrigin}/`, 20_000);
        await untilSignedInAs(driver, 'Ada Test');
      },
    },
  );

  const cssWidth = () => driver.executeScript('return window.innerWidth');
  const storedZoom = () => driver.executeScript("return localStorage.getItem('olvy-zoom-level')");

  it('zooms to 125% from the View menu, and opens at 125% after a reload', async () => {
    // The window's width in screen pixels; the page's CSS width is that divided by the zoom.
    const { width: windowWidth } = await driver.manage().window().getRect();
    const atZoom = (zoom) => async () => Math.abs((await cssWidth()) - windowWidth / zoom) <= 2;
    // Nothing stored on a 1920-pixel screen: the page starts at 110%.
    assert.equal(await storedZoom(), null);
    await until('the page to start at 110%', atZoom(1.1), 10_000);
    await system.chooseMenuItem('View > Zoom > 125%');
    await until('the zoom to be stored', async () => (await storedZoom()) === '1.25', 15_000);
    await until('the page to shrink to 125%', atZoom(1.25), 10_000);

    await driver.navigate().refresh();
    await untilSignedInAs(driver, 'Ada Test');
    await until('the page to open at 125%', atZoom(1.25), 10_000);
    assert.equal(await storedZoom(), '1.25');
  });

  it('tells the page when its window moves or is resized', async () => {
    await installBridge(driver);
    await record(driver, 'shell:moved');
    await record(driver, 'shell:resized');
    await driver.manage().window().setRect({ x: 40, y: 30, width: 1280, height: 800 });
    const heard = (event, check) =>
      until(
        `the ${event} event`,
        async () => {
          const seen = await recorded(driver, event);
          return seen.some(check) ? seen : null;
        },
        15_000,
      );
    await heard('shell:resized', (size) => size.width === 1280 && size.height === 800);
    await heard('shell:moved', (place) => place.x === 40 && place.y === 30);
  });

  it('hands the log folder to the system opener from "Reveal log"', async () => {
    const folder = join(dirname(system.home), 'data', 'com.vezira.app');
    const openedBefore = await system.opened();
    // The block closes the machine pane of the settings: scrolled into view as a person would.
    await openSettings(system, driver, 'Machine access');
    const button = await until(
      'the diagnostics',
      async () => (await driver.findElements(By.css('button[aria-label="Reveal the log file"]')))[0],
      20_000,
    );
    await driver.executeScript("arguments[0].scrollIntoView({ block: 'center' })", button);
    await clickOn(driver, button);
    const opened = await until(
      'the log folder to reach the opener',
      async () => {
        const now = await system.opened();
        return now.length > openedBefore.length ? now.slice(openedBefore.length) : null;
      },
      15_000,
    );
    assert.deepEqual(opened, [folder]);
  });

  it('copies the diagnostics from "Copy diagnostics"', async () => {
    const button = await driver.findElement(By.css('button[aria-label="Copy diagnostics to the clipboard"]'));
    await driver.executeScript("arguments[0].scrollIntoView({ block: 'center' })", button);
    await clickOn(driver, button);
    const shown = await until(
      'the copy to finish',
      async () => {
        const state = await driver.executeScript(
          "return [arguments[0].textContent, document.querySelector('[role=alert]')?.textContent ?? null]",
          button,
        );
        return state[0] === 'Copied' || state[1] !== null ? state : null;
      },
      15_000,
    );
    assert.deepEqual(shown, ['Copied', null]);
  });
});
