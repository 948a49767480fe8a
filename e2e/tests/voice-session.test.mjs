// Voice as a user meets it in the real window against the cloud stand-in and
// its voice room (the host's web view has no WebRTC; the stand-in's room needs
// none): a room that refuses the join ends in "Voice unavailable" with one
// token asked and the chat still working; a room that takes it hears "wake",
// follows the agent on the pill, turns the world where the agent says, joins
// again after a drop, and hears "sleep" on the second click.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { By } from 'selenium-webdriver';
import { journalOf } from '../lib/cloud.mjs';
import { clickOn, saveScreenshot, sendChatMessage, signInThroughPage } from '../lib/page.mjs';
import { systemForSuite } from '../lib/suite.mjs';
import { until } from '../lib/system.mjs';

// The stand-in's seeded user (cloud-standin/README.md).
const user = { email: 'ada@harbour.test', password: 'standin-ada-2030' };
const pill = By.css('[data-walkthrough="voice-pill"]');

const pillNow = `
  const pill = document.querySelector('[data-walkthrough="voice-pill"]');
  return pill ? { text: pill.textContent.trim(), title: pill.getAttribute('title') } : null;`;
const voiceToasts = `
  const store = window.__notifStore;
  return store ? store.notifications.filter((n) => n.agentName === 'Voice').map((n) => n.summary) : [];`;
const caption = `
  const caption = document.querySelector('[data-world-switcher] .focus-caption-in');
  return caption ? caption.children[0].textContent : null;`;

describe('the voice session', { timeout: 300_000 }, () => {
  let driver;
  const system = systemForSuite({ cloud: true, keyring: true }, { ready: (started) => void (driver = started.driver) });
  const journal = journalOf(system);
  const rooms = async () => (await system.cloud('GET', '/voice-rooms')).rooms;
  const pillWhen = (what, test) =>
    until(
      what,
      async () => {
        const now = await driver.executeScript(pillNow);
        return now && test(now) ? now : null;
      },
      20_000,
    );
  const roomWhen = (what, test) =>
    until(
      what,
      async () => {
        const room = (await rooms()).at(-1);
        return room && test(room) ? room : null;
      },
      20_000,
    );
  const agent = (script) => system.cloud('POST', '/voice-rooms', script);
  const clickPill = async () =>
    clickOn(driver, await until('the pill', async () => (await driver.findElements(pill))[0], 30_000));

  it('says voice is unavailable when the room refuses the join, asks one token, and the chat still sends', async () => {
    await signInThroughPage(driver, user);
    await system.cloud('POST', '/voice-rooms/refuse-joins', { count: 1 });
    await clickPill();
    const shown = await pillWhen('"Voice unavailable"', (now) => now.text === 'Voice unavailable');
    assert.equal(shown.title, 'Voice unavailable — click to retry');
    assert.deepEqual(await driver.executeScript(voiceToasts), ["Couldn't reach voice. Try again in a moment."]);
    await saveScreenshot(driver, 'voice-unavailable');

    const sentBefore = (await journal.entries('conversations.sendMessage')).length;
    await sendChatMessage(driver, 'Still there?');
    await until(
      'the message sent',
      async () => ((await journal.entries('conversations.sendMessage')).length > sentBefore ? true : null),
      20_000,
    );
    // Nothing was connected, so nothing reconnects: still the one token, and no one in the room.
    assert.equal((await journal.entries('livekit.token')).length, 1);
    assert.deepEqual(
      (await rooms()).map((room) => room.joined),
      [false],
    );
    assert.deepEqual(await driver.executeScript(voiceToasts), ["Couldn't reach voice. Try again in a moment."]);
  });

  it('joins the room on a click, wakes the agent, and shows what the agent does', async () => {
    await clickPill();
    const room = await roomWhen(
      'the wake signal and the microphone in the room',
      (r) => r.joined && r.sent.includes('wake') && r.microphone === 'on',
    );
    assert.match(room.room, /^voice-.+-[0-9a-f]{6}$/);
    const wakes = (await journal.entries('livekit.wake')).map((entry) => entry.body);
    assert.deepEqual(wakes, [{ action: 'wake', room: room.room }]);

    await agent({ agent_state: 'speaking', speakers: { user: false, agent: true } });
    await pillWhen('"Speaking"', (now) => now.text === 'Speaking');
    await saveScreenshot(driver, 'voice-speaking');
    await agent({ agent_state: 'listening', speakers: { user: false, agent: false } });
    await pillWhen('"Listening"', (now) => now.text === 'Listening');

    await agent({ data: JSON.stringify({ event: 'show_place', place: 'brain' }) });
    await until(
      'the world turned to Brain',
      async () => ((await driver.executeScript(caption)) === 'Brain' ? true : null),
      20_000,
    );
  });

  it('joins the same room again after a drop, and sends "sleep" on the second click', async () => {
    const before = (await rooms()).at(-1);
    const tokens = (await journal.entries('livekit.token')).length;
    await agent({ drop: true });
    const again = await roomWhen(
      'the room joined again',
      (r) => r.joined && r.sent.filter((text) => text === 'wake').length === 2,
    );
    assert.equal(again.room, before.room);
    // The first attempts reuse the token: no new one was asked.
    assert.equal((await journal.entries('livekit.token')).length, tokens);

    await clickPill();
    await pillWhen('voice asleep', (now) => now.text === 'Spacebar for voice');
    await roomWhen('the room left', (r) => !r.joined);
    const [signal] = await until(
      'the sleep signal',
      async () => {
        const last = (await journal.entries('livekit.wake')).at(-1);
        return last?.body.action === 'sleep' ? [last] : null;
      },
      20_000,
    );
    assert.deepEqual(signal.body, { action: 'sleep', room: before.room });
  });
});
