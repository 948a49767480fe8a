// The chat feed in the real window against the cloud stand-in, used as a new
// user would: a long reply that stops following once the user scrolls up and
// follows again after the next message, a chip that asks the cloud once
// however fast it is clicked, and a reply with its steps and chips on screen.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { By } from 'selenium-webdriver';
import { clickOn, saveScreenshot, sendChatMessage, signInThroughPage, untilChatShown } from '../lib/page.mjs';
import { systemForSuite } from '../lib/suite.mjs';
import { sleep, until } from '../lib/system.mjs';
import { journalOf, untilChatStreamOpen } from '../lib/cloud.mjs';

// The stand-in's seeded user (cloud-standin/README.md).
const user = { email: 'ada@harbour.test', password: 'standin-ada-2030' };

const streaming = 'return document.querySelector(\'[aria-label="Reply in progress"]\')?.textContent ?? null';
const feedScroll = `const area = document.querySelector('.chat-feed');
  return area ? { top: area.scrollTop, height: area.scrollHeight, client: area.clientHeight } : null;`;
const below = (view) => view.height - view.top - view.client;

describe('the chat feed', { timeout: 240_000 }, () => {
  let driver;
  const system = systemForSuite({ cloud: true, keyring: true }, { ready: (started) => void (driver = started.driver) });
  const push = (event, data) => system.cloud('POST', '/streams/push', { event, data });
  const journal = journalOf(system);

  it('signs in and shows the chat', async () => {
    await signInThroughPage(driver, user);
    await untilChatShown(driver);
    await untilChatStreamOpen(system);
  });

  it('stops following a long reply when scrolled up, and follows again after the next message', async () => {
    const reply = Array.from({ length: 60 }, (_, i) => `Line ${i + 1} of the harbour survey.`).join('\n');
    await system.cloud('POST', '/replies/next', { text: reply, chunk_size: 4, pause_ms: 40 });
    await sendChatMessage(driver, 'Read me the whole survey');
    const tall = await until(
      'the reply taller than the feed',
      async () => {
        const view = await driver.executeScript(feedScroll);
        return view && view.height > view.client + 300 && (await driver.executeScript(streaming)) !== null
          ? view
          : null;
      },
      30_000,
    );
    assert.ok(below(tall) <= 40, `the feed follows the end while stuck (${below(tall)} px below)`);

    await driver.executeScript(
      "const area = document.querySelector('.chat-feed'); area.scrollTop = area.scrollTop - 100;",
    );
    const held = await driver.executeScript(feedScroll);
    await sleep(1_500);
    const later = await driver.executeScript(feedScroll);
    assert.ok((await driver.executeScript(streaming)) !== null, 'still streaming while watched');
    assert.ok(later.height > held.height, 'the reply kept growing');
    assert.equal(later.top, held.top, 'the view stays where the user left it');

    await sendChatMessage(driver, 'Thanks, and the tides?');
    await until(
      'the end followed again',
      async () => {
        const view = await driver.executeScript(feedScroll);
        return view && view.top > held.top && below(view) <= 40 ? true : null;
      },
      10_000,
    );
    // The second message is answered after the first reply, so nothing streaming is not enough:
    // the next case's events would land in that second reply's turn.
    await until(
      'both replies filed',
      () =>
        driver.executeScript(`
          if (document.querySelector('[aria-label="Reply in progress"]')) return null;
          const replies = document.querySelectorAll('[aria-label="Messages"] [data-message-id]:not([data-role="user"])');
          return /answers every message with this reply/.test(replies[replies.length - 1]?.textContent ?? '') || null;`),
      60_000,
    );
  });

  it('files a reply with a two-step trail and chips; a retry chip asks the cloud once however fast it is clicked', async () => {
    await until('the turn over', async () => ((await driver.executeScript(streaming)) === null ? true : null), 60_000);
    await push('task_status_ack', {
      companion_name: 'Olvy',
      ack_id: 'ack-find',
      status_text: 'Finding the upload',
      phase: 'complete',
      tool_name: 'files_lookup',
      ok: true,
      duration_ms: 1_200,
    });
    await push('task_status_ack', {
      companion_name: 'Olvy',
      ack_id: 'ack-check',
      status_text: 'Checking the upload',
      phase: 'complete',
      tool_name: 'files_check',
      ok: true,
      duration_ms: 800,
    });
    await push('message_start', { helper_name: 'Olvy', message_id: 'm-chips' });
    await push('message_delta', {
      helper_name: 'Olvy',
      message_id: 'm-chips',
      delta: 'The upload stalled. Shall I try again?',
    });
    await push('message_end', {
      helper_name: 'Olvy',
      message_id: 'm-chips',
      full_text: 'The upload stalled. Shall I try again?',
      artifacts: [
        {
          type: 'file',
          title: 'tides.csv',
          action_type: 'api_call',
          action_label: 'Retry upload',
          action_target: '/api/files/f-tides/ping',
        },
        {
          type: 'dispatch',
          title: 'Docs',
          action_type: 'external_link',
          action_label: 'Read the docs',
          action_target: 'https://docs.example.test/uploads',
        },
      ],
    });
    const reply = '[aria-label="Messages"] [data-message-id="m-chips"]';
    await until(
      'the reply with its trail filed',
      () => driver.executeScript(`return document.querySelector('${reply} .chat-steps-summary')?.textContent ?? null`),
      20_000,
    );
    assert.equal(
      await driver.executeScript(`return document.querySelector('${reply} .chat-steps-summary').textContent`),
      '2 steps · 2.0s',
    );

    const chip = await driver.findElement(By.css(`${reply} button[data-action-type="api_call"]`));
    await driver.executeScript("arguments[0].scrollIntoView({ block: 'center' })", chip);
    await saveScreenshot(driver, 'chat-feed-reply-with-trail');
    const before = (await journal.entries('files.ping')).length;
    await clickOn(driver, chip);
    await clickOn(driver, chip);
    await until('"Retrying..."', async () => ((await chip.getText()) === 'Retrying...' ? true : null), 5_000);
    assert.equal(await chip.isEnabled(), false);
    await until('the ping', async () => ((await journal.entries('files.ping')).length > before ? true : null), 10_000);
    await sleep(1_500);
    const pings = (await journal.entries('files.ping')).slice(before);
    assert.equal(pings.length, 1);
    assert.equal(pings[0].path, '/files/f-tides/ping');
    await saveScreenshot(driver, 'chat-feed-chip-used');
  });

  it("draws a companion's offer to connect an integration as a card, and the page's engine has lookbehind", async () => {
    await push('integration_connect_prompt', {
      helper_name: 'Olvy',
      toolkit: 'slack',
      display_name: 'Slack',
      auth_url: 'https://auth.example.test/slack',
    });
    const card = await until(
      'the connect card',
      () =>
        driver.executeScript(
          'const card = document.querySelector(\'[aria-label="Messages"] .chat-connect\'); return card ? card.innerText : null',
        ),
      10_000,
    );
    assert.match(card, /Connect Slack/);
    assert.match(card, /CONNECT/);
    // The Markdown view keeps its address autolinks only where lookbehind exists.
    assert.equal(
      await driver.executeScript("try { return new RegExp('(?<=a)b').test('ab'); } catch { return false; }"),
      true,
    );
  });
});
