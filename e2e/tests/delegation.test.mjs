// A turn's work and a delegation between companions in the real window
// against the cloud stand-in: the stage and the live step as the stream
// reports each step, the received line at the companion asked, the
// notifications, the artifact window asked once, and the history read again
// a while after the delegation ends.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { openCompanionChat, signInThroughPage, untilChatShown } from '../lib/page.mjs';
import { systemForSuite } from '../lib/suite.mjs';
import { sleep, until } from '../lib/system.mjs';
import { journalOf, untilChatStreamOpen } from '../lib/cloud.mjs';

// The stand-in's seeded user and team (cloud-standin/README.md, data/seed.json).
const user = { email: 'ada@harbour.test', password: 'standin-ada-2030' };
const olvyId = 'olvy';
const junoId = '3f6c1a52-8d2e-4b7a-9c11-5e0d4f7a2b01';
const olvyConversation = '5e7a9c1b-2d4f-4a6b-8c0e-1f3a5b7d9e01';

const stageText = 'return document.querySelector(\'[aria-label="Work stage"]\')?.textContent ?? null';
const liveSteps =
  'return [...document.querySelectorAll(\'[aria-label="Live steps"] li\')].map((e) => [e.querySelector(".chat-step-text")?.textContent, e.dataset.phase])';
const summaries = 'return (globalThis.__notifStore?.notifications ?? []).map((n) => n.summary)';

describe('delegation and work progress in the chat', { timeout: 240_000 }, () => {
  let driver;
  const system = systemForSuite({ cloud: true, keyring: true }, { ready: (started) => void (driver = started.driver) });
  const push = (event, data) => system.cloud('POST', '/streams/push', { event, data });
  const journal = journalOf(system);
  const showing = (name) => async () => ((await driver.executeScript(stageText)) === name ? true : null);

  // Without the 3D world: drawn in software under Xvfb, it would take most of the page's frames.
  it('signs in and shows the chat', async () => {
    await signInThroughPage(driver, user);
    await untilChatShown(driver);
    await untilChatStreamOpen(system);
  });

  it("shows each stage of Olvy's turn as the stream reports it", async () => {
    assert.equal(await driver.executeScript(stageText), '', 'no stage before any work');
    await push('helper_state_change', { helper_name: 'Olvy', state: 'thinking' });
    await until('Define', showing('Define'), 5_000);

    await push('task_status_ack', {
      companion_name: 'Olvy',
      ack_id: 'ack-search',
      status_text: 'Searching the web...',
      phase: 'executing',
    });
    await until('Discover', showing('Discover'), 5_000);
    assert.deepEqual(await driver.executeScript(liveSteps), [['Searching the web', 'executing']]);

    await push('task_status_ack', {
      companion_name: 'Olvy',
      ack_id: 'ack-search',
      status_text: 'Searching the web...',
      phase: 'complete',
      tool_name: 'web_search',
      ok: true,
    });
    await until(
      'the step complete',
      async () =>
        JSON.stringify(await driver.executeScript(liveSteps)) === '[["Searching the web","complete"]]' ? true : null,
      5_000,
    );
    await push('message_start', { helper_name: 'Olvy', message_id: 'm-turn-1' });
    await push('message_delta', {
      helper_name: 'Olvy',
      message_id: 'm-turn-1',
      delta: 'Three cafés are open near you.',
    });
    await until('Synthesize', showing('Synthesize'), 20_000);

    await push('message_end', {
      helper_name: 'Olvy',
      message_id: 'm-turn-1',
      full_text: 'Three cafés are open near you.',
    });
    await until('Decide', showing('Decide'), 20_000);
  });

  it('shows a delegation to Juno, its notifications and artifact, and reads the history again 20 s later', async () => {
    // Juno's conversation shows in a chat window of its own, open before the work starts.
    const listening = async () =>
      (await system.cloud('POST', '/streams/push', { event: 'goals_changed', data: {} })).delivered;
    const listeners = await listening();
    const { main, chat } = await openCompanionChat(driver, junoId);
    await until('both windows listening', async () => ((await listening()) > listeners ? true : null), 20_000);
    await driver.switchTo().window(main);
    await driver.executeScript(
      "window.__artifactOpens = []; window.addEventListener('olvy-artifact-open', (e) => window.__artifactOpens.push(e.detail));",
    );
    await push('task_dispatched', {
      task_id: 't-cafes',
      from_companion: 'Olvy',
      from_companion_id: olvyId,
      to_companion: 'Juno',
      to_companion_id: junoId,
      brief_summary: 'Find three cafés near the harbour. Then book the quietest one for Friday.',
    });
    await until(
      'the dispatch notification',
      async () =>
        (await driver.executeScript(summaries)).includes('Delegating to Juno: Find three cafés near the harbour.')
          ? true
          : null,
      5_000,
    );

    await driver.switchTo().window(chat);
    const received = await until(
      "the received line in Juno's conversation",
      () =>
        driver.executeScript(
          'const e = document.querySelector(\'[aria-label="Messages"] [data-message-id="received-t-cafes"]\'); return e ? { text: e.querySelector(".chat-content").textContent, phase: e.dataset.statusPhase } : null',
        ),
      5_000,
    );
    assert.deepEqual(received, { text: 'Find three cafés near the harbour.', phase: 'received' });
    await driver.switchTo().window(main);

    await journal.mark((await journal.entries('conversations.listMessages')).at(-1)?.seq ?? 0);
    await push('task_completed', {
      task_id: 't-cafes',
      companion_id: junoId,
      companion_name: 'Juno',
      from_helper_id: olvyId,
      result_summary: 'Booked Café Nord for Friday.',
      artifacts: [
        {
          type: 'knowledge_entry',
          title: 'Harbour cafés',
          action_type: 'navigate',
          action_target: '/knowledge/ke-cafes',
        },
        {
          type: 'knowledge_entry',
          title: 'Café Nord menu',
          action_type: 'navigate',
          action_target: '/knowledge/ke-menu',
        },
        {
          type: 'knowledge_entry',
          title: 'Friday booking',
          action_type: 'navigate',
          action_target: '/knowledge/ke-booking',
        },
      ],
    });
    const completedAt = Date.now();
    await until(
      'the artifact notification',
      async () =>
        (await driver.executeScript(summaries)).includes('Harbour cafés is ready (+2 more) — saved to your Library.')
          ? true
          : null,
      5_000,
    );
    await sleep(1_000);
    assert.deepEqual(await driver.executeScript('return window.__artifactOpens'), [
      { artifactId: 'ke-cafes', companionName: 'Juno' },
    ]);

    // The first read again, which is the one 20 s on: an earlier one would be found first.
    const refreshed = await until(
      'the history read again',
      async () => (await journal.entries('conversations.listMessages')).find((e) => e.query.limit === '10'),
      30_000,
    );
    assert.equal(refreshed.path, `/conversations/${olvyConversation}/messages`, "the requester's conversation");
    assert.ok(Date.parse(refreshed.at) - completedAt >= 19_000, 'read again about 20 s after the completion');
  });
});
