// The communications view as the seeded business user meets it in the real
// window against the cloud stand-in: the call log with a call in full and its
// recording, a pushed call reloading the log, the phone agent's bench (its
// settings, a test call the voice room refuses, live tool activity) and the
// SMS agent's test chat. Screenshots go to build/screenshots/ for a person to look at.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { By } from 'selenium-webdriver';
import { journalOf } from '../lib/cloud.mjs';
import { clickUntil, openView, saveScreenshotAfterPaint, signInThroughPage } from '../lib/page.mjs';
import { systemForSuite } from '../lib/suite.mjs';
import { until } from '../lib/system.mjs';

const grace = { email: 'grace@acme.test', password: 'standin-grace-2030' };

const lit = (text) => JSON.stringify(text);
const tab = (name) => By.xpath(`//*[@role="tab"][normalize-space()=${lit(name)}]`);
const selectedTab = (name) => By.xpath(`//*[@role="tab"][@aria-selected="true"][normalize-space()=${lit(name)}]`);
const region = (name) => By.css(`section[aria-label=${lit(name)}]`);
const key = (digit) => By.xpath(`//section[@aria-label="Dialer"]//button[normalize-space()=${lit(digit)}]`);
const button = (name) => By.xpath(`//button[normalize-space()=${lit(name)} or @aria-label=${lit(name)}]`);
const callLine = (name) => By.xpath(`//ul[@aria-label="Calls"]//button[.//*[normalize-space()=${lit(name)}]]`);
const inRegion = (name, text) =>
  By.xpath(`//section[@aria-label=${lit(name)}]//*[contains(normalize-space(), ${lit(text)})]`);

describe('the communications view', { timeout: 300_000 }, () => {
  let driver;
  const system = systemForSuite({ cloud: true, keyring: true }, { ready: (started) => void (driver = started.driver) });
  const journal = journalOf(system);
  const present = (locator) => async () => ((await driver.findElements(locator)).length > 0 ? true : null);
  const click = (locator, what, reached) => clickUntil(driver, locator, what, reached);
  const push = (event, data) => system.cloud('POST', '/streams/push', { event, data, email: grace.email });

  it('lists the calls, and the keypad fills the number while calling stays off without a voice token', async () => {
    await signInThroughPage(driver, grace);
    await openView(driver, 'Comms');
    await until('the call log', present(callLine('Elm Prospect')), 20_000);
    const tabs = await driver.findElements(By.css('[role="tablist"][aria-label="Communications"] [role="tab"]'));
    // Read as written: the view may still be fading in.
    const text = (element) => element.getAttribute('textContent');
    assert.deepEqual(await Promise.all(tabs.map(text)), ['Phone', 'SMS', 'Phone Test', 'SMS Test']);
    assert.match(await text(await driver.findElement(callLine('Elm Prospect'))), /inbound · 2m 5s/);
    assert.equal((await journal.entries('communications.voiceToken')).length > 0, true, 'the token was asked');
    const number = await driver.findElement(By.css('input[placeholder="Enter number..."]'));
    for (const digit of ['6', '0', '1']) {
      const before = await number.getAttribute('value');
      await click(key(digit), `the key ${digit}`, async () => (await number.getAttribute('value')) === before + digit);
    }
    assert.equal(await number.getAttribute('value'), '601');
    assert.equal(await driver.findElement(button('Call')).isEnabled(), false);
  });

  it('shows a call in full and plays its recording from the stand-in', async () => {
    await click(callLine('Elm Prospect'), 'the call selected', present(region('AI Analysis')));
    const transcript = await driver.findElement(region('Transcript')).getText();
    assert.match(transcript, /CALLER\s*Hi, is 12 Elm St still available\?/);
    assert.match(transcript, /AGENT\s*Hello, thanks for calling the leasing line\./);
    assert.match(await driver.findElement(region('AI Analysis')).getText(), /Caller Type\s*prospect/);
    const player = By.css('section[aria-label="Recording"] audio[controls]');
    await click(button('Play Recording'), 'the audio player', present(player));
    const audio = await driver.findElement(player);
    assert.match(await audio.getAttribute('src'), /\/call-recordings\/call-elm\.wav$/);
    // The page may load it: the file's length is known once its header is read.
    await until(
      'the recording loaded',
      async () => ((await driver.executeScript('return arguments[0].duration', audio)) > 0 ? true : null),
      15_000,
    );
    await saveScreenshotAfterPaint(driver, 'communications-phone');
  });

  it('reloads the log when a call is logged, keeping the selection', async () => {
    await journal.mark();
    await until(
      'a reload of the call log',
      async () => {
        await push('call_logged', { call_id: 'call-new' });
        return journal.until('communications.calls', 1, 2_000).catch(() => null);
      },
      20_000,
    );
    const line = await driver.findElement(callLine('Elm Prospect'));
    assert.equal(await line.getAttribute('aria-current'), 'true');
    await until('the call still shown', present(region('AI Analysis')), 5_000);
  });

  it('tries the phone agent: its settings, an emptied transfer number, a test call, live tool activity', async () => {
    await journal.mark();
    await click(tab('Phone Test'), 'the phone bench', present(region('Phone Settings')));
    const transfer = By.css('input[placeholder="+16015551234 — calls transfer here"]');
    await until('the phone agent loaded', present(transfer), 20_000);
    const [voices] = await journal.entries('voices.list');
    assert.deepEqual(voices.query, { gender: 'female', limit: '10' });
    assert.ok((await journal.entries('agentConfig.get')).length > 0);
    const field = await driver.findElement(transfer);
    assert.equal(await field.getAttribute('value'), '+16015550000');
    await driver.executeScript('arguments[0].focus(); arguments[0].select();', field);
    await field.sendKeys('\uE003', '\uE007');
    const [saved] = await journal.until('agentConfig.update', 1, 10_000);
    assert.equal(saved.path, '/communications/agent-config/phone');
    assert.deepEqual(saved.body, { config: { emergency_transfer_number: '' } });

    const start = button('Start Test Call');
    await until('a voice chosen', present(By.xpath('//section[@aria-label="Voice Test"]//button[@aria-haspopup="menu"][normalize-space()="Ava"]')), 10_000);
    await journal.mark();
    // The stand-in's voice room refuses this join, as a room that cannot be joined would.
    await system.cloud('POST', '/voice-rooms/refuse-joins', { count: 1 });
    await click(start, 'a room token asked', async () => (await journal.entries('livekit.token')).length > 0);
    const [token] = await journal.entries('livekit.token');
    assert.equal(token.body.agent_name, 'phone-agent');
    assert.equal(token.body.voice_id, 'voice-ava');
    // The room was not joined: the panel stays as it was.
    await until('the start button back', async () => ((await driver.findElement(start).isEnabled()) ? true : null), 10_000);
    assert.deepEqual(await driver.findElements(By.css('[aria-label="Call time"]')), []);

    await until(
      'a tool run listed',
      async () => {
        await push('tool_executed', { tool: 'lookup_property', status: 'success', channel: 'phone', result_preview: '12 Elm St' });
        return until('the entry', present(inRegion('Tool Activity', 'lookup_property')), 2_000).catch(() => null);
      },
      20_000,
    );
    assert.match(await driver.findElement(region('Tool Activity')).getText(), /✓\s*lookup_property\s*phone/);
    await saveScreenshotAfterPaint(driver, 'communications-phone-test');
  });

  it('messages the SMS agent and shows its reply', async () => {
    await journal.mark();
    await click(tab('SMS Test'), 'the SMS bench', present(selectedTab('SMS Test')));
    const field = By.css('textarea[placeholder="Type a test message..."]');
    await until('the test chat', present(field), 10_000);
    await driver.findElement(field).sendKeys('Is 12 Elm St free?', '\uE007');
    const reply = By.xpath('//*[@role="log"]//*[normalize-space()="Thanks — the agent got: Is 12 Elm St free?"]');
    await until('the agent’s reply', present(reply), 10_000);
    const [sent] = await journal.entries('communications.smsTest');
    assert.deepEqual(sent.body, { body: 'Is 12 Elm St free?' });
    assert.match(await driver.findElement(By.css('[role="log"]')).getText(), /Agent \d\d:\d\d/);
  });

  it('opens the SMS thread of a handed-off number, sends into it, and a typed "555" opens no thread', async () => {
    // The hand-off is read as the view opens: leave it first.
    await openView(driver, 'Calendar');
    const comms = By.xpath('//h1[normalize-space()="Communications"]');
    await until('the communications view gone', async () => ((await driver.findElements(comms)).length === 0 ? true : null), 20_000);
    await driver.executeScript(
      "window.dispatchEvent(new CustomEvent('olvy-navigate', { detail: { nav: 'communications', commsTab: 'sms', commsNumber: '(601) 555-1234' } }))",
    );
    const thread = By.css('section[aria-label="Elm Prospect"]');
    await until('the handed-off thread', present(thread), 20_000);
    await until('its messages', present(By.xpath('//*[@role="log"]//*[normalize-space()="Is 12 Elm St still available?"]')), 10_000);
    const kept = await driver.executeScript(
      "return ['olvy_comms_tab', 'olvy_comms_number', 'olvy_comms_name', 'olvy_comms_call_id'].filter((k) => sessionStorage.getItem(k) !== null)",
    );
    assert.deepEqual(kept, []);
    const pictures = await driver.executeScript(
      "return [...document.querySelectorAll('[role=\"log\"] img')].map((img) => img.getAttribute('src'))",
    );
    assert.deepEqual(pictures, ['https://images.example.com/12-elm-front.jpg']);

    await journal.mark();
    const field = await driver.findElement(By.css('section[aria-label="Elm Prospect"] textarea[placeholder="Type a message..."]'));
    await field.sendKeys('Friday at 10 works.', '\uE007');
    const bubble = By.xpath('//*[@role="log"]/div[.//*[normalize-space()="Friday at 10 works."]]');
    await until('the message sending', async () => {
      const [found] = await driver.findElements(bubble);
      return found && (await found.getAttribute('textContent')).includes('Sending...') ? true : null;
    }, 10_000);
    await until('the message sent', async () => {
      const [found] = await driver.findElements(bubble);
      return found && !(await found.getAttribute('textContent')).includes('Sending...') ? true : null;
    }, 10_000);
    const [sent] = await journal.entries('communications.smsSend');
    assert.deepEqual(sent.body, { thread_id: 'thread-elm', body: 'Friday at 10 works.' });
    await saveScreenshotAfterPaint(driver, 'communications-sms');

    await click(button('New Message'), 'the composer', present(By.css('section[aria-label="New Message"]')));
    const to = await driver.findElement(By.css('input[placeholder="Enter phone number or search contacts..."]'));
    await to.sendKeys('555', '\uE007');
    await until('the recipient chosen', present(By.css('textarea[placeholder="Message 555..."]')), 10_000);
    assert.deepEqual(await driver.findElements(By.css('section[aria-label="Oak Tenant"], section[aria-label="Elm Prospect"]')), []);
  });
});
