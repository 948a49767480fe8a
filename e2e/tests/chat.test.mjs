// Talking with the companions in the real window against the cloud stand-in:
// a reply written at a typing pace and then filed, a configuration request,
// stopping a reply, and the first message after onboarding.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { By } from 'selenium-webdriver';
import {
  appOrigin,
  clickOn,
  dockCompanionChat,
  openCompanionChat,
  sendChatMessage,
  signInThroughPage,
  untilChatShown,
} from '../lib/page.mjs';
import { journalOf } from '../lib/cloud.mjs';
import { systemForSuite } from '../lib/suite.mjs';
import { sleep, until } from '../lib/system.mjs';

// The stand-in's seeded user and companion (cloud-standin/README.md, data/seed.json).
const user = { email: 'ada@harbour.test', password: 'standin-ada-2030' };
const junoId = '3f6c1a52-8d2e-4b7a-9c11-5e0d4f7a2b01';

const streaming = "return document.querySelector('[aria-label=\"Reply in progress\"]')?.textContent ?? null";
const filed = (role) =>
  `return [...document.querySelectorAll('[aria-label="Messages"] li[data-role="${role}"] .chat-content')].map((e) => e.textContent)`;

describe('chatting with the companions', { timeout: 240_000 }, () => {
  let driver;
  const system = systemForSuite({ cloud: true, keyring: true }, { ready: (started) => void (driver = started.driver) });
  const journal = journalOf(system);

  // What the user works with is scrolled into sight first.
  async function press(label) {
    const button = await driver.findElement(By.xpath(`//form[@aria-label="Send a message"]//button[@aria-label=${JSON.stringify(label)}]`));
    await driver.executeScript("arguments[0].scrollIntoView({ block: 'center' })", button);
    await clickOn(driver, button);
  }

  it('signs in and shows the chat', async () => {
    await signInThroughPage(driver, user);
    await untilChatShown(driver);
  });

  it('shows the reply to Juno as it is written, then files it', async () => {
    const reply = 'Three papers look useful: one on tides, one on harbour silt, and a survey of both from last spring.';
    await system.cloud('POST', '/replies/next', { text: reply, chunk_size: 6, pause_ms: 60 });
    const { main } = await openCompanionChat(driver, junoId);
    await until('Juno shown', () => driver.executeScript("return !!document.querySelector('[aria-label=\"Chat with Juno\"]') || null"), 20_000);
    await sendChatMessage(driver, 'Find me something on tides');
    await until('my message', async () => ((await driver.executeScript(filed('user'))).includes('Find me something on tides') ? true : null), 10_000);

    const partial = await until(
      'part of the reply',
      async () => {
        const text = await driver.executeScript(streaming);
        return text && text.length > 0 && text.length < reply.length ? text : null;
      },
      20_000,
    );
    assert.ok(reply.startsWith(partial), 'the reply grows from its start');
    await until('the reply filed', async () => ((await driver.executeScript(filed('assistant'))).includes(reply) ? true : null), 20_000);
    assert.equal(await driver.executeScript(streaming), null);
    const sent = (await journal.entries('conversations.sendMessage')).at(-1);
    assert.equal(sent.path, '/conversations/6f8b0d2c-3e5a-4b7c-9d1f-2a4b6c8e0f02/messages', "sent in Juno's conversation");
    await dockCompanionChat(driver, main);
  });

  it('sends a configuration request with its prefix and saves its step with the reply', async () => {
    await system.cloud('POST', '/replies/next', { text: 'Done, the node is blue now.', chunk_size: 8, pause_ms: 20 });
    await driver.executeScript(
      "window.dispatchEvent(new CustomEvent('olvy-config-request', { detail: { message: 'make it blue', source: 'canvas_config', name: 'Q3', nodeId: 'n1' } }))",
    );
    const sent = await until(
      'the prefixed message',
      async () => (await journal.entries('conversations.sendMessage')).find((e) => e.body?.content === '[Canvas config — "Q3", node: n1] make it blue'),
      10_000,
    );
    assert.ok(sent);
    const trail = await until('the saved step', async () => (await journal.entries('conversations.saveToolTrail')).at(-1), 20_000);
    assert.equal(trail.method, 'POST');
    assert.match(trail.path, /^\/conversations\/messages\/[^/]+\/tool-trail$/);
    assert.deepEqual(trail.body, { trail: [{ text: 'Configuring: Q3', phase: 'complete' }] });
  });

  it('stops a reply in the middle and keeps it out of the list', async () => {
    const reply = 'Once upon a time, '.repeat(30);
    await system.cloud('POST', '/replies/next', { text: reply, chunk_size: 3, pause_ms: 80 });
    await sendChatMessage(driver, 'Tell me a long story');
    await until('the reply under way', async () => (((await driver.executeScript(streaming)) ?? '').length > 10 ? true : null), 20_000);
    await press('Stop Olvy');
    await until('the cancel', async () => ((await journal.entries('conversations.cancel')).length > 0 ? true : null), 10_000);
    await sleep(2_000);
    assert.equal(await driver.executeScript(streaming), null);
    const replies = await driver.executeScript(filed('assistant'));
    assert.equal(replies.filter((text) => text.startsWith('Once upon a time')).length, 0);
  });

  it('asks for the first message after onboarding once', async () => {
    await driver.get(`${appOrigin}/?from=onboarding`);
    await until('the first message asked for', async () => ((await journal.entries('onboarding.triggerFirstMessage')).length === 1 ? true : null), 20_000);
    await until('the address without the query', async () => ((await driver.getCurrentUrl()) === `${appOrigin}/` ? true : null), 10_000);
    await driver.get(`${appOrigin}/?from=onboarding`);
    await until('the chat again', () => driver.executeScript("return !!document.querySelector('form[aria-label=\"Send a message\"]') || null"), 20_000);
    await sleep(3_000);
    assert.equal((await journal.entries('onboarding.triggerFirstMessage')).length, 1);
  });
});
