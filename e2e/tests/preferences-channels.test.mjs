// The "Preferences" and "Channels" settings in the real window against the
// cloud stand-in: the permission switches with their warning and a refused
// change, and the notification switches sent once per change, the e-mail
// summary, and a refused change. Screenshots go to build/screenshots/.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { By, Origin } from 'selenium-webdriver';
import { journalOf } from '../lib/cloud.mjs';
import { clickOn, openSettings, saveScreenshotAfterPaint, signInThroughPage } from '../lib/page.mjs';
import { systemForSuite } from '../lib/suite.mjs';
import { until } from '../lib/system.mjs';

const ada = { email: 'ada@harbour.test', password: 'standin-ada-2030' };

const switchNamed = (name) => By.css(`[data-settings-window] [role="switch"][aria-label="${name}"]`);
const radioNamed = (name) => By.xpath(`//*[@data-settings-window]//*[@role="radio"][normalize-space()="${name}"]`);
const textShown = (text) => By.xpath(`//*[@data-settings-window]//*[normalize-space()=${JSON.stringify(text)}]`);

describe('the preferences and channels settings', { timeout: 300_000 }, () => {
  let driver;
  const system = systemForSuite({ cloud: true, keyring: true }, { ready: (started) => void (driver = started.driver) });
  const journal = journalOf(system);
  const present = (locator) => async () => ((await driver.findElements(locator)).length > 0 ? true : null);
  const gone = (locator) => async () => ((await driver.findElements(locator)).length === 0 ? true : null);
  const press = async (element) => {
    await driver.executeScript("arguments[0].scrollIntoView({ block: 'center' })", element);
    await clickOn(driver, element);
  };
  // Still sliding in, the window and the pane would take a click at their moving place.
  const atRest = (element) =>
    driver.executeScript(
      `for (let e = arguments[0]; e; e = e.parentElement) if (e.getAnimations().length > 0) return false;
       return true;`,
      element,
    );
  // The switch as the cloud's answer left it, once no change is under way, at rest.
  const settled = (locator, checked) => async () => {
    const [element] = await driver.findElements(locator);
    if (!element || !(await element.isEnabled()) || !(await atRest(element))) return null;
    return (await element.getAttribute('aria-checked')) === String(checked) ? element : null;
  };

  it('turns "Deleting and sending" on with its warning under "Preferences"', async () => {
    await signInThroughPage(driver, ada);
    await openSettings(system, driver, 'Preferences');
    const tier3 = switchNamed('Deleting and sending');
    const warning = textShown('Olvy can delete things and send messages out of the app without asking.');
    await press(await until('the permissions', settled(tier3, false), 20_000));
    await until('the switch on', settled(tier3, true), 10_000);
    await until('the warning', present(warning), 10_000);
    const [sent] = await journal.entries('user.updateToolApprovalConfig');
    assert.deepEqual(sent.body, { tier3_auto: true });
    await until('the manner rows', present(radioNamed('Casual')), 10_000);
    await saveScreenshotAfterPaint(driver, 'settings-preferences');
  });

  it("keeps the cloud's value and tells the person when a permission change is refused", async () => {
    await system.cloud('POST', '/fail-next', { operation: 'user.updateToolApprovalConfig' });
    await journal.mark();
    const tier3 = switchNamed('Deleting and sending');
    await press(await driver.findElement(tier3));
    const summaries = 'return (globalThis.__notifStore?.notifications ?? []).map((n) => n.summary)';
    const notice = "Couldn't change that permission. It's unchanged — try again.";
    await until(
      'the failure notice',
      async () => ((await driver.executeScript(summaries)).includes(notice) ? true : null),
      10_000,
    );
    await journal.until('user.getToolApprovalConfig', 1, 10_000);
    await until("the switch at the cloud's value", settled(tier3, true), 10_000);
    assert.deepEqual(
      (await journal.entries('user.updateToolApprovalConfig')).map((entry) => entry.status),
      [500],
    );
  });

  it('sends one change for a quick double click under "Channels", and "Never" as none', async () => {
    await openSettings(system, driver, 'Channels');
    const inApp = switchNamed('In the app');
    await journal.mark();
    const element = await until('the notification switches', settled(inApp, true), 20_000);
    // Two clicks in one action, aimed in the web view's own pixels as clickOn aims one.
    const { x, y, zoom } = await driver.executeScript(
      `const box = arguments[0].getBoundingClientRect();
       return { x: box.left + box.width / 2, y: box.top + box.height / 2, zoom: outerWidth / innerWidth };`,
      element,
    );
    const at = { origin: Origin.VIEWPORT, x: Math.round(x * zoom), y: Math.round(y * zoom) };
    // Held in the stand-in, so the second click surely comes while the first change is under way.
    await system.cloud('PUT', '/user/notifications-delay', { delay_ms: 1_500 });
    await driver.actions().move(at).click().click().perform();
    await until('the switch off', settled(inApp, false), 10_000);
    await system.cloud('PUT', '/user/notifications-delay', { delay_ms: 0 });
    const changes = await journal.entries('user.updateNotifications');
    assert.deepEqual(
      changes.map((entry) => entry.body),
      [{ in_app_enabled: false }],
    );
    await saveScreenshotAfterPaint(driver, 'settings-channels');
    const never = radioNamed('Never');
    await press(await driver.findElement(never));
    await until(
      '"Never" chosen',
      async () => ((await driver.findElement(never).getAttribute('aria-checked')) === 'true' ? true : null),
      10_000,
    );
    await journal.mark(changes.at(-1).seq);
    const [digest] = await journal.entries('user.updateNotifications');
    assert.deepEqual(digest.body, { email_digest: 'none' });
  });

  it("shows the cloud's value with the error line when a notification change is refused", async () => {
    await system.cloud('POST', '/fail-next', { operation: 'user.updateNotifications' });
    const devices = switchNamed('On your devices');
    const failed = textShown("Couldn't change that — it's unchanged. Try again.");
    await until('no error line yet', gone(failed), 10_000);
    await press(await driver.findElement(devices));
    await until('the error line', present(failed), 10_000);
    await until("the switch at the cloud's value", settled(devices, true), 10_000);
  });
});
