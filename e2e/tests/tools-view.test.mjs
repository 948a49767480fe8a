// The tools view as a new user meets it: which actions companions take
// without asking, a script written and deleted, a failed create, an inbound
// webhook's address copied, and the audit log.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { By, Key } from 'selenium-webdriver';
import { journalOf } from '../lib/cloud.mjs';
import { appOrigin, clickOn, navigateTo, saveScreenshot, signInThroughPage } from '../lib/page.mjs';
import { systemForSuite } from '../lib/suite.mjs';
import { cloudOrigin, until } from '../lib/system.mjs';

// The stand-in's seeded personal user (cloud-standin/README.md).
const user = { email: 'ada@harbour.test', password: 'standin-ada-2030' };
const JS_TEMPLATE = [
  '// Sandboxed JavaScript — 30s timeout',
  '// Return an object to pass results back to the companion',
  '',
  'function run(params) {',
  "  return { result: 'hello' };",
  '}',
  '',
].join('\n');

// The text as written, whether or not it is scrolled into sight.
const textOf = (element) => element.getAttribute('textContent');
const byText = (tag, text) => By.xpath(`//${tag}[normalize-space()=${JSON.stringify(text)}]`);
const permissions = By.css('section[aria-label="Companion Permissions"]');

describe('tools view', { timeout: 300_000 }, () => {
  let driver;
  const system = systemForSuite(
    { cloud: true, keyring: true },
    {
      ready: async (started) => {
        driver = started.driver;
        await signInThroughPage(driver, user);
        await navigateTo(driver, 'tools', permissions);
      },
    },
  );

  const journal = journalOf(system);
  const find = (locator, what, ms = 20_000) =>
    until(what, async () => (await driver.findElements(locator))[0] ?? null, ms);
  const gone = (locator, what) =>
    until(what, async () => ((await driver.findElements(locator)).length === 0 ? true : null), 20_000);
  async function press(element) {
    await driver.executeScript("arguments[0].scrollIntoView({ block: 'center' })", element);
    await clickOn(driver, element);
  }
  const tierSwitch = (label) => By.css(`[role="switch"][aria-label="${label}"]`);
  const nameField = By.css('input[aria-label="Script name"]');
  const card = (name) => By.css(`[role="button"][aria-label="${name}"]`);
  const notices = () =>
    driver.executeScript('return (globalThis.__notifStore?.notifications ?? []).map((n) => n.summary)');

  it('shows the three tiers, no tools yet, and switching the third on sends only that key', async () => {
    for (const label of ['Core Actions', 'Integration Creates', 'Send, Delete & Execute']) {
      await find(tierSwitch(label), label);
    }
    const tier3 = await find(tierSwitch('Send, Delete & Execute'), 'the third tier');
    await until('the tiers read', async () => ((await tier3.isEnabled()) ? true : null), 20_000);
    assert.equal(await textOf(tier3), 'OFF');
    assert.equal((await driver.findElements(byText('h2', 'My Tools'))).length, 0);
    await saveScreenshot(driver, 'tools-view');

    await press(tier3);
    await find(
      byText(
        'p',
        'Companions can send messages, delete records, and run scripts without asking. Review actions in the Audit Log above.',
      ),
      'the warning',
    );
    const patches = await journal.entries('user.updateToolApprovalConfig');
    assert.deepEqual(
      patches.map((entry) => [entry.method, entry.path, entry.body]),
      [['PATCH', '/user/tool-approval-config', { tier3_auto: true }]],
    );
    assert.equal(await tier3.getAttribute('aria-checked'), 'true');
  });

  it('writes a script with Ctrl+S, shows its card, and deletes it without opening it', async () => {
    await press(await find(byText('span', 'Write Script'), '"Write Script"'));
    const name = await find(nameField, 'the script editor');
    await saveScreenshot(driver, 'tools-script-editor');
    await press(name);
    await name.sendKeys('Hello script');
    await driver.actions().keyDown(Key.CONTROL).sendKeys('s').keyUp(Key.CONTROL).perform();
    const created = await until('the create', async () => (await journal.entries('customFunctions.create'))[0] ?? null, 20_000);
    assert.equal(created.method, 'POST');
    assert.equal(created.path, '/functions');
    assert.deepEqual(created.body, {
      name: 'Hello script',
      description: '',
      function_type: 'code',
      code_source: JS_TEMPLATE,
      language: 'javascript',
    });
    await gone(nameField, 'the editor to close');
    const scriptCard = await find(card('Hello script'), 'the script card');
    assert.match(await textOf(scriptCard), /JS script/);

    await press(await scriptCard.findElement(By.css('button[title="Delete"]')));
    const removed = await until('the delete', async () => (await journal.entries('customFunctions.remove'))[0] ?? null, 20_000);
    assert.equal(removed.method, 'DELETE');
    assert.match(removed.path, /^\/functions\/[^/]+$/);
    await gone(card('Hello script'), 'the card to go');
    assert.equal((await driver.findElements(nameField)).length, 0, 'the delete opened no editor');
  });

  it('keeps the editor open with its name when the create fails, and says so', async () => {
    await system.cloud('POST', '/fail-next', { operation: 'customFunctions.create' });
    await press(await find(byText('span', 'Write Script'), '"Write Script"'));
    const name = await find(nameField, 'the script editor');
    await press(name);
    await name.sendKeys('Doomed');
    await press(await find(byText('button', 'Save'), 'Save'));
    const sentence = "Couldn't create the script. Nothing was changed — try again.";
    await until('the failure notice', async () => ((await notices()).includes(sentence) ? true : null), 20_000);
    assert.equal(await (await find(nameField, 'the editor')).getAttribute('value'), 'Doomed');
    await driver.actions().sendKeys(Key.ESCAPE).perform();
    await gone(nameField, 'the editor to close');

    await press(await find(byText('span', 'HTTP Request'), '"HTTP Request"'));
    const dialog = await find(By.css('[role="dialog"][aria-label="New HTTP Request"]'), 'the HTTP dialog');
    await saveScreenshot(driver, 'tools-http-dialog');
    await press(await dialog.findElement(By.xpath('.//button[normalize-space()="Cancel"]')));
    await gone(By.css('[role="dialog"][aria-label="New HTTP Request"]'), 'the HTTP dialog to close');
  });

  it("copies an inbound webhook's address exactly, and a paste gives it back", async () => {
    const token = await driver.executeScript("return localStorage.getItem('olvy_jwt')");
    const answer = await fetch(`${cloudOrigin}/api/webhook-integrations`, {
      method: 'POST',
      headers: { Authorization: `Bearer ${token}`, 'Content-Type': 'application/json' },
      body: JSON.stringify({ name: 'Inbox hook', direction: 'inbound', http_method: 'POST' }),
    });
    const made = await answer.json();
    assert.ok(made.id, JSON.stringify(made));
    // A fresh page reads the lists anew, as the user's next start would.
    await driver.get(`${appOrigin}/?webgl=off`);
    await navigateTo(driver, 'tools', permissions);
    const hook = await find(card('Inbox hook'), 'the webhook card', 30_000);
    const expected = `${cloudOrigin}/api/webhooks/incoming/${made.id}`;
    const copy = await hook.findElement(By.css('button[title="Copy the address"]'));
    assert.equal(await textOf(await copy.findElement(By.css('[data-webhook-url]'))), expected);
    await press(copy);
    await until('"Copied!"', async () => ((await textOf(copy)).includes('Copied!') ? true : null), 10_000);
    assert.equal(
      (await driver.findElements(By.css('[role="dialog"][aria-label="Edit Webhook"]'))).length,
      0,
      'the copy opened no editor',
    );

    const field = await find(
      By.css('form[aria-label="Send a message"] textarea[name="message"]'),
      'a field to paste into',
    );
    await press(field);
    await driver.actions().keyDown(Key.CONTROL).sendKeys('v').keyUp(Key.CONTROL).perform();
    await until('the paste', async () => ((await field.getAttribute('value')) === expected ? true : null), 10_000);
    await field.clear();
  });

  it('opens the audit log with the latest 200 runs, grouped, the oldest on request', async () => {
    await press(await find(byText('button', 'Audit Log'), '"Audit Log"'));
    await find(byText('span', 'Juno called Send Sms Message'), 'the first run');
    const reads = await journal.entries('toolsApi.auditLog');
    assert.deepEqual(reads.at(-1).query, { limit: '200', offset: '0' });
    await find(byText('button', 'View older (2 events)'), 'the older runs button');
    await press(await find(By.css('[role="dialog"][aria-label="Tool Audit Log"] button[aria-label="Close"]'), 'Close'));
  });
});
