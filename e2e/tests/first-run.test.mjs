// The first-run setup as a user not yet onboarded meets it in the real window:
// the AI notice, two areas, a goal for each (a suggestion and a typed one),
// the saved answers in the stand-in's journal, and the machine step again
// after a reload, without the way back. Screenshots go to build/screenshots/.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { By } from 'selenium-webdriver';
import { appOrigin, clickUntil, saveScreenshotAfterPaint, signInThroughPage } from '../lib/page.mjs';
import { systemForSuite } from '../lib/suite.mjs';
import { until } from '../lib/system.mjs';

const user = { email: 'ada@harbour.test', password: 'standin-ada-2030' };

const setup = By.css('[role="dialog"][aria-label="Setting up your world"]');
const text = (words) => By.xpath(`//*[normalize-space()=${JSON.stringify(words)}]`);
const button = (name) => By.xpath(`//button[normalize-space()=${JSON.stringify(name)} or @aria-label=${JSON.stringify(name)}]`);
const exists = (driver, locator) => async () => ((await driver.findElements(locator)).length > 0 ? true : null);

describe('the first-run setup', { timeout: 240_000 }, () => {
  let driver;
  const system = systemForSuite({ cloud: true, keyring: true }, { ready: (started) => void (driver = started.driver) });
  const journal = async (operation) => (await system.cloud('GET', `/journal?operation=${operation}`)).entries;

  it('leads a new user from the AI notice through areas and goals to the machine step', async () => {
    await system.cloud('PATCH', '/user', { onboarding_complete: false });
    await driver.get(`${appOrigin}/?webgl=off`);
    await signInThroughPage(driver, user);
    await until('the setup', exists(driver, setup), 30_000);
    await until('the AI notice', exists(driver, text("You're interacting with AI.")), 10_000);
    await clickUntil(driver, button('Enter'), 'the areas', exists(driver, text('What should your world be built around?')));
    assert.equal(await driver.findElement(button('Next')).isEnabled(), false);
    for (const area of ['Business & Operations', 'Finance & Legal']) {
      const card = By.css(`[role="checkbox"][aria-label="${area}"]`);
      await clickUntil(driver, card, area, async () => (await driver.findElement(card).getAttribute('aria-checked')) === 'true');
    }
    await saveScreenshotAfterPaint(driver, 'first-run-interests');
    await clickUntil(driver, button('Next'), 'the goals', exists(driver, text('Give each area a goal.')));
    const chip = button('Get my inbox and calendar under control');
    await clickUntil(driver, chip, 'the chip taken', async () => (await driver.findElement(chip).getAttribute('aria-pressed')) === 'true');
    await driver
      .findElement(By.css('input[aria-label="What money or paperwork job needs to stop being a job?"]'))
      .sendKeys('  Be ready for tax season  ');
    await saveScreenshotAfterPaint(driver, 'first-run-goals');
    await clickUntil(driver, button('Next'), 'the machine step', exists(driver, text('Give Olvy her hands, eyes and ears.')));
    const [saved] = await journal('onboarding.submitInterests');
    assert.deepEqual(saved.body, {
      interests: ['business-ops', 'finance-legal'],
      goal: 'Get my inbox and calendar under control',
      goal_domains: ['business', 'money'],
      goals: [
        { interest_id: 'business-ops', goal: 'Get my inbox and calendar under control' },
        { interest_id: 'finance-legal', goal: 'Be ready for tax season' },
      ],
    });
    await until('the team activated', async () => ((await journal('onboarding.activateTeam')).length > 0 ? true : null), 10_000);
    assert.deepEqual((await journal('onboarding.activateTeam'))[0].body, { helper_names: [] });
    assert.ok((await driver.findElements(button('Back'))).length > 0);
    await saveScreenshotAfterPaint(driver, 'first-run-machine');
  });

  it('comes back at the machine step after a reload, without "Back"', async () => {
    await driver.navigate().refresh();
    await until('the machine step again', exists(driver, text('Give Olvy her hands, eyes and ears.')), 30_000);
    assert.equal((await driver.findElements(button('Back'))).length, 0);
  });
});
