// The integrations view as a new user meets it in the real window: the
// catalogue with its blurbs and search, connecting through a sign-in window or
// the system browser against the cloud stand-in, refused addresses, and what
// is connected.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { By, Key } from 'selenium-webdriver';
import { clickOn, installBridge, invoke, openView, saveScreenshotAfterPaint, signInThroughPage } from '../lib/page.mjs';
import { systemForSuite } from '../lib/suite.mjs';
import { cloudOrigin, until } from '../lib/system.mjs';

// The stand-in's seeded personal user (cloud-standin/README.md).
const user = { email: 'ada@harbour.test', password: 'standin-ada-2030' };
const REFUSED = "Couldn't start connecting that integration. Nothing was changed — try again.";

const card = (name) => By.css(`button[aria-label="${name}"]`);
const search = By.css('input[placeholder="Search integrations..."]');

describe('integrations view', { timeout: 300_000 }, () => {
  let driver;
  const system = systemForSuite(
    { cloud: true, keyring: true },
    {
      ready: async (started) => {
        driver = started.driver;
        await signInThroughPage(driver, user);
        await openView(driver, 'Integrations');
      },
    },
  );

  const find = (locator, what, ms = 20_000) =>
    until(what, async () => (await driver.findElements(locator))[0] ?? null, ms);
  const labels = async () => {
    await installBridge(driver);
    const answer = await invoke(driver, 'plugin:window|get_all_windows');
    assert.ok(answer.ok, answer.error);
    return answer.value;
  };
  const ask = async (cmd, args) => {
    await installBridge(driver);
    const answer = await invoke(driver, cmd, args);
    assert.ok(answer.ok, answer.error);
    return answer.value;
  };
  async function press(name) {
    const button = await find(card(name), name);
    await driver.executeScript("arguments[0].scrollIntoView({ block: 'center' })", button);
    await clickOn(driver, button);
  }
  const notices = () =>
    driver.executeScript('return (globalThis.__notifStore?.notifications ?? []).map((n) => n.summary)');
  const untilRefused = (before) =>
    until('the refusal notice', async () => ((await notices()).filter((n) => n === REFUSED).length > before ? true : null), 15_000);
  const typeSearch = async (text) => {
    const field = await find(search, 'the search field');
    // Erased key by key, as a person does: clearing the element's value would not reach the page's own state.
    const typed = await field.getAttribute('value');
    await field.sendKeys(...Array.from(typed, () => Key.BACK_SPACE), text);
    await until('the search taken', async () => ((await field.getAttribute('value')) === text ? true : null), 5_000);
  };
  const cardNames = () =>
    driver.executeScript(
      "return [...document.querySelectorAll('button[data-toolkit]')].map((b) => b.getAttribute('aria-label'))",
    );

  it('shows the catalogue with curated blurbs and no hidden toolkit, and finds cards by their blurbs', async () => {
    const gmail = await find(card('Connect Gmail'), 'the Gmail card');
    assert.match(await gmail.getAttribute('textContent'), /Read and send email from your Gmail\./);
    const names = await cardNames();
    assert.ok(!names.some((name) => name.includes('Telegram')), names.join(', '));
    assert.ok(names.includes('Connect Acme Widgets'));
    await saveScreenshotAfterPaint(driver, 'integrations-browse');

    await typeSearch('pull requests');
    const found = await until(
      'only GitHub and Bitbucket',
      async () => {
        const now = await cardNames();
        return now.length === 2 ? now : null;
      },
      10_000,
    );
    assert.deepEqual(found, ['Connect GitHub', 'Connect Bitbucket']);
    await typeSearch('');
    await find(card('Connect Gmail'), 'every card again');
  });

  it('connects Gmail in a sign-in window that closes once the cloud marks it connected, and the card then opens', async () => {
    await press('Connect Gmail');
    const label = await until(
      'the sign-in window',
      async () => (await labels()).find((l) => l.startsWith('oauth-gmail-')) ?? null,
      15_000,
    );
    assert.equal(await ask('plugin:window|title', { label }), 'Connect gmail');
    await system.cloud('POST', '/integrations/connected', { toolkit: 'gmail' });
    await until('the sign-in window closed', async () => !(await labels()).includes(label), 3_500);
    await find(card('Open Gmail'), 'the Gmail card marked connected');
  });

  it('sends Slack to the system opener with its address and opens no window', async () => {
    const before = (await system.opened()).length;
    await press('Connect Slack');
    const opened = await until(
      'the address at the system opener',
      async () => (await system.opened()).slice(before).find((t) => t.includes('/oauth/authorize?toolkit=slack')) ?? null,
      15_000,
    );
    assert.ok(opened.startsWith(`${cloudOrigin}/oauth/authorize`));
    assert.ok(!(await labels()).some((l) => l.startsWith('oauth-')));
  });

  for (const [what, control, body] of [
    ['a script address', '/integrations/auth-url-next', { auth_url: 'javascript:alert(1)' }],
    ['an address with credentials', '/integrations/credentials-next', {}],
  ]) {
    it(`opens nothing for ${what}, and says so`, async () => {
      const before = (await notices()).filter((n) => n === REFUSED).length;
      const openedBefore = (await system.opened()).length;
      await system.cloud('POST', control, body);
      await press('Connect Notion');
      await untilRefused(before);
      await find(By.xpath(`//*[normalize-space()=${JSON.stringify(REFUSED)}]`), 'the notice on screen');
      assert.ok(!(await labels()).some((l) => l.startsWith('oauth-')));
      assert.equal((await system.opened()).length, openedBefore);
    });
  }

  it('lists Gmail on the Connected tab', async () => {
    const tab = await find(By.xpath("//button[@role='tab'][starts-with(normalize-space(), 'Connected (')]"), 'the tab');
    await until('Gmail counted', async () => ((await tab.getText()) === 'Connected (1)' ? true : null), 10_000);
    await clickOn(driver, tab);
    await find(By.xpath("//p[normalize-space()='Manage your connected integrations.']"), 'the Connected header');
    const item = await find(By.xpath("//li[.//span[normalize-space()='Gmail']]"), 'the Gmail connection');
    assert.match(await item.getAttribute('textContent'), /Connected — /);
    await saveScreenshotAfterPaint(driver, 'integrations-connected');
  });
});
