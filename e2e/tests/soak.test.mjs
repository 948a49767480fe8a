// The window stays up under rounds of real pointer and key input on the
// sign-in page, sent back to back, and the host still answers afterwards.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { By, Key } from 'selenium-webdriver';
import { clickOn, hasBridge, installBridge, invoke, onSignInPage } from '../lib/page.mjs';
import { systemForSuite } from '../lib/suite.mjs';
import { until } from '../lib/system.mjs';

// Four times over each kind of burst below.
const roundCount = 20;

describe('the window under input', { timeout: 240_000 }, () => {
  let driver;
  const system = systemForSuite({}, { startTimeoutMs: 120_000, ready: (started) => { driver = started.driver; } });

  it('stays up through twenty rounds of clicks and keys, and still answers an invoke', async () => {
    await until('the sign-in page', () => onSignInPage(driver), 20_000);
    const field = (name) => driver.findElement(By.css(`form[aria-label="Sign in"] input[name="${name}"]`));
    // Each round is one burst of input; the next starts as soon as the driver has sent it.
    const rounds = [
      async () => {
        await clickOn(driver, await field('email'));
        await driver.actions().sendKeys('ada').perform();
      },
      () => driver.actions().sendKeys(Key.TAB, 'secret', Key.TAB).perform(),
      async () => clickOn(driver, await driver.findElement(By.css('h1'))),
      async () => {
        await clickOn(driver, await field('password'));
        await driver.actions().sendKeys(Key.BACK_SPACE, Key.BACK_SPACE, Key.SHIFT, Key.TAB).perform();
      },
      () => driver.actions().move({ x: 40, y: 40 }).move({ x: 400, y: 300, duration: 500 }).perform(),
    ];
    for (let round = 0; round < roundCount; round += 1) {
      await rounds[round % rounds.length]();
      assert.equal(system.hostEnded(), null, `the host ended during round ${round}`);
    }
    assert.equal(system.hostEnded(), null, 'the host ended');
    await installBridge(driver);
    assert.equal(await hasBridge(driver), true);
    const answer = await invoke(driver, 'get_workspace_info');
    assert.equal(answer.ok, true, answer.error);
    assert.equal(system.hostEnded(), null, 'the host ended after the invoke');
  });
});
