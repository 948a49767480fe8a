// Turns run on the user's own Claude Code tool, in the real window against the
// cloud stand-in and the Claude Code stand-in: a message typed in the chat is
// answered by the tool, shown as it comes and stored in the cloud; a turn the
// cloud asks for streams its text back; a lost login shows the card that says
// how to sign in again.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { By } from 'selenium-webdriver';
import {
  clickOn,
  dockCompanionChat,
  installBridge,
  invoke,
  openCompanionChat,
  sendChatMessage,
  signInThroughPage,
  untilChatShown,
} from '../lib/page.mjs';
import { journalOf } from '../lib/cloud.mjs';
import { systemForSuite } from '../lib/suite.mjs';
import { cloudOrigin, sleep, until } from '../lib/system.mjs';

// The stand-in's seeded user and team (cloud-standin/README.md, data/seed.json).
const user = { email: 'ada@harbour.test', password: 'standin-ada-2030' };
const juno = '3f6c1a52-8d2e-4b7a-9c11-5e0d4f7a2b01';
const olvyChat = '5e7a9c1b-2d4f-4a6b-8c0e-1f3a5b7d9e01';
const junoChat = '6f8b0d2c-3e5a-4b7c-9d1f-2a4b6c8e0f02';

// Every session's first line is its instructions; the second and third are the turns below.
// A pause longer than the chat's cut between the two parts of the answer.
const answer = { first: 'Tides rise twice a day.', second: 'Mostly.' };
const script = {
  turns: [
    { result: 'READY' },
    {
      steps: [{ text: answer.first }, { delay_ms: 3_000 }, { text: ` ${answer.second}` }],
      result: `${answer.first} ${answer.second}`,
    },
    { steps: [{ text: 'Please run /login' }], result: 'Please run /login', is_error: true },
  ],
};

const filed = (role) =>
  `return [...document.querySelectorAll('[aria-label="Messages"] li[data-role="${role}"] .chat-content')].map((e) => e.textContent)`;
const drawerShown = 'return !!document.querySelector(\'[aria-label="Conversation drawer"]\')';
const card = `return [...document.querySelectorAll('[role="alert"]')].map((e) => e.textContent).find((t) => t.includes('Local Claude Code login expired')) ?? null`;

describe('turns on the local tool', { timeout: 300_000 }, () => {
  let driver;
  const system = systemForSuite(
    { cloud: true, keyring: true, claude: true },
    {
      ready: async (started) => {
        driver = started.driver;
        await started.cloud('PATCH', '/user', { billing_mode: 'subscription', inference_mode: 'claude_code' });
        await started.claudeScript(script);
      },
    },
  );
  const journal = journalOf(system);

  it('answers a message typed in the chat with the tool, shown as it comes and stored in the cloud', async () => {
    await signInThroughPage(driver, user);
    await untilChatShown(driver);
    await installBridge(driver);
    await until(
      'every companion warm',
      async () => {
        const warm = await invoke(driver, 'get_warm_sessions');
        return warm.ok && warm.value.length === 3 ? true : null;
      },
      90_000,
    );

    await sendChatMessage(driver, 'When are the tides?');
    // The first part is filed while the tool is still writing the rest.
    await until(
      'the first part filed',
      async () => ((await driver.executeScript(filed('assistant'))).includes(answer.first) ? true : null),
      20_000,
    );
    // Its store in the cloud can land a moment after the chat shows it; the rest comes seconds later.
    const early = await journal.until('byoSub.persist', 2);
    assert.deepEqual(
      early.map((e) => [e.body.user_content, e.body.assistant_response, e.body.continuing ?? false]),
      [
        ['When are the tides?', '', false],
        ['', answer.first, true],
      ],
    );
    await until(
      'the rest filed',
      async () => ((await driver.executeScript(filed('assistant'))).includes(answer.second) ? true : null),
      20_000,
    );
    const stored = await until(
      'the rest stored',
      async () => {
        const entries = await journal.entries('byoSub.persist');
        return entries.length === 3 ? entries : null;
      },
      10_000,
    );
    const last = stored.at(-1).body;
    assert.deepEqual([last.assistant_response, last.continuing], [answer.second, undefined]);
    assert.ok(stored.every((e) => e.body.conversation_id === olvyChat && e.status === 200));
    assert.notEqual(last.message_id, stored[1].body.message_id, 'the second part has an id of its own');
    assert.equal((await journal.entries('conversations.sendMessage')).length, 0, 'nothing went to the cloud model');
    assert.equal((await journal.entries('byoSub.turnContext')).length, 1);
  });

  it("streams a turn the cloud asks for back to the cloud, in deltas and one end, with Olvy's chat popped out", async () => {
    // Popped out, the drawer is gone from the main window; its turns still run there.
    const { main, chat } = await openCompanionChat(driver, 'olvy');
    await driver.switchTo().window(main);
    assert.equal(await driver.executeScript(drawerShown), false);
    const messageId = 'cloud-turn-1';
    const prompt = {
      event: 'byo_sub_prompt',
      data: {
        message_id: messageId,
        helper_id: juno,
        helper_name: 'Juno',
        system_prompt: 'You research questions thoroughly.',
        user_content: 'Summarise the tides',
        conversation_id: junoChat,
        connection: { mode: 'local' },
        api_base_url: cloudOrigin,
        jwt_token: 'not-used-by-a-warm-session',
        dispatch_task_id: 'task-7',
      },
    };
    // Sent again until the reloaded main window takes it; it runs a message once.
    const posts = await until(
      'the end of the turn',
      async () => {
        const entries = await journal.entries('conversations.byoSubStream');
        if (entries.length === 0) await system.cloud('POST', '/streams/push', prompt);
        return entries.some((e) => e.body.done) ? entries : null;
      },
      30_000,
    );
    assert.ok(
      posts.every((e) => e.path === `/conversations/${junoChat}/byo-sub-stream` && e.body.message_id === messageId),
    );
    const deltas = posts.filter((e) => typeof e.body.delta === 'string');
    assert.ok(deltas.length >= 2, 'the text went in more than one delta');
    assert.equal(deltas.map((e) => e.body.delta).join(''), `${answer.first} ${answer.second}`);
    assert.deepEqual(posts.at(-1).body, {
      message_id: messageId,
      done: true,
      full_text: `${answer.first} ${answer.second}`,
      dispatch_task_id: 'task-7',
    });
    // Sent once: a second copy of the event runs nothing.
    await system.cloud('POST', '/streams/push', {
      event: 'byo_sub_prompt',
      data: { message_id: messageId, helper_name: 'Juno', user_content: 'again' },
    });
    await sleep(2_000);
    assert.equal((await journal.entries('conversations.byoSubStream')).filter((e) => e.body.done).length, 1);
    await driver.switchTo().window(chat);
    await dockCompanionChat(driver, main);
  });

  it('shows the login-expired card when the tool has lost its login, until it is dismissed', async () => {
    await sendChatMessage(driver, 'And tomorrow?');
    const shown = await until('the card', () => driver.executeScript(card), 30_000);
    assert.match(shown, /Local Claude Code login expired/);
    assert.match(shown, /Please run \/login/);
    assert.match(shown, /Run claude in your terminal, type \/login, then dismiss this and send again\./);
    const ends = await until(
      'the empty end',
      async () => {
        const entries = (await journal.entries('conversations.byoSubStream')).filter(
          (e) => e.path === `/conversations/${olvyChat}/byo-sub-stream`,
        );
        return entries.length > 0 ? entries : null;
      },
      10_000,
    );
    assert.deepEqual(
      ends.map((e) => ({ ...e.body, message_id: typeof e.body.message_id })),
      [{ message_id: 'string', done: true, full_text: '' }],
    );
    const replies = await driver.executeScript(filed('assistant'));
    assert.ok(!replies.some((text) => /\[(error|Claude Code error)/.test(text)), 'no error line in the chat');

    const dismiss = await driver.findElement(By.css('button[aria-label="Dismiss auth error"]'));
    await driver.executeScript("arguments[0].scrollIntoView({ block: 'center' })", dismiss);
    await clickOn(driver, dismiss);
    await until('the card gone', async () => ((await driver.executeScript(card)) === null ? true : null), 10_000);
  });
});
