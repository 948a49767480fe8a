// The conversation drawer as a new user meets it, in the real window against
// the cloud stand-in: hidden to its handle across a reload, the composer's
// keys, the chat popped out into a window of its own where an approval is
// answered inline, and a fresh start for the companion in focus.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { By, Key } from 'selenium-webdriver';
import { journalOf, untilChatStreamOpen } from '../lib/cloud.mjs';
import { clickOn, clickUntil, installBridge, invoke, saveScreenshot, sendChatMessage, signInThroughPage, untilChatShown } from '../lib/page.mjs';
import { systemForSuite } from '../lib/suite.mjs';
import { sleep, until } from '../lib/system.mjs';

// The stand-in's seeded user and companion (cloud-standin/README.md, data/seed.json).
const user = { email: 'ada@harbour.test', password: 'standin-ada-2030' };
const junoId = '3f6c1a52-8d2e-4b7a-9c11-5e0d4f7a2b01';

const drawerState = `const drawer = document.querySelector('[aria-label="Conversation drawer"]');
  return drawer ? drawer.dataset.open : null;`;
const filed = (role) =>
  `return [...document.querySelectorAll('[aria-label="Messages"] li[data-role="${role}"] .chat-content')].map((e) => e.textContent)`;
const streaming = 'return document.querySelector(\'[aria-label="Reply in progress"]\')?.textContent ?? null';
const cardsScript = `return [...document.querySelectorAll('[data-testid="approval-stack"] [role="alertdialog"]')].map((card) => card.getAttribute('aria-label'))`;
const bubbles = 'return document.querySelectorAll("[data-placeholder-bubble]").length';
const freshTitle = `return document.querySelector('button[aria-label="Fresh start"]')?.title ?? null`;

describe('the conversation drawer', { timeout: 300_000 }, () => {
  let driver;
  const system = systemForSuite({ cloud: true, keyring: true }, { ready: (started) => void (driver = started.driver) });
  const journal = journalOf(system);
  const field = () => driver.findElement(By.css('form[aria-label="Send a message"] textarea[name="message"]'));
  const button = (label) => driver.findElement(By.css(`button[aria-label=${JSON.stringify(label)}]`));

  // Each case starts from the main window with the drawer at rest, whatever the case before left.
  let main;
  const fromMainWindow = async () => {
    await driver.switchTo().window(main);
    await untilChatShown(driver);
  };

  it('signs in and shows the drawer open', async () => {
    await signInThroughPage(driver, user);
    main = await driver.getWindowHandle();
    await untilChatShown(driver);
    await untilChatStreamOpen(system);
    assert.equal(await driver.executeScript(drawerState), 'true');
    await saveScreenshot(driver, 'conversation-drawer-open');
  });

  it('hidden, it starts closed after a reload, as the handle "Chat" that opens it', async () => {
    await clickOn(driver, await button('Hide the conversation'));
    await until(
      'the handle',
      async () => ((await driver.findElements(By.css('button[aria-label="Chat"]'))).length === 1 ? true : null),
      5_000,
    );
    assert.equal(await driver.executeScript("return localStorage.getItem('olvy_drawer_open')"), '0');
    await driver.navigate().refresh();
    const handle = await until(
      'the handle after the reload',
      async () => (await driver.findElements(By.css('button[aria-label="Chat"]')))[0] ?? null,
      20_000,
    );
    assert.equal(await driver.executeScript(drawerState), 'false');
    const box = await driver.executeScript(
      'const b = arguments[0].getBoundingClientRect(); return { right: Math.round(innerWidth - b.right), width: Math.round(b.width), inset: document.documentElement.style.getPropertyValue("--dock-inset") };',
      handle,
    );
    assert.deepEqual(box, { right: 10, width: 34, inset: '44px' });
    // The slide out is over well before this.
    await sleep(600);
    await saveScreenshot(driver, 'conversation-drawer-handle');
    await clickOn(driver, handle);
    await untilChatShown(driver);
    assert.equal(await driver.executeScript("return localStorage.getItem('olvy_drawer_open')"), '1');
    await untilChatStreamOpen(system);
  });

  it('sends with Enter, adds a line with Shift+Enter, and stops a reply with Escape', async () => {
    await fromMainWindow();
    const input = await field();
    await clickOn(driver, input);
    await driver.actions().sendKeys('first line').perform();
    await driver.actions().keyDown(Key.SHIFT).sendKeys(Key.ENTER).keyUp(Key.SHIFT).perform();
    await driver.actions().sendKeys('second line').perform();
    assert.equal(await input.getAttribute('value'), 'first line\nsecond line');
    assert.equal((await journal.entries('conversations.sendMessage')).length, 0, 'Shift+Enter sends nothing');

    await system.cloud('POST', '/replies/next', { text: 'Noted, both lines.', chunk_size: 6, pause_ms: 20 });
    await driver.actions().sendKeys(Key.ENTER).perform();
    const sent = await until(
      'the message sent',
      async () => (await journal.entries('conversations.sendMessage')).at(-1),
      10_000,
    );
    assert.equal(sent.body.content, 'first line\nsecond line');
    assert.equal(await input.getAttribute('value'), '');
    await until(
      'the reply filed',
      async () => ((await driver.executeScript(filed('assistant'))).includes('Noted, both lines.') ? true : null),
      20_000,
    );

    await system.cloud('POST', '/replies/next', { text: 'Once upon a time, '.repeat(30), chunk_size: 3, pause_ms: 80 });
    await driver.actions().sendKeys('Tell me a long story', Key.ENTER).perform();
    await until(
      'the reply under way',
      async () => (((await driver.executeScript(streaming)) ?? '').length > 10 ? true : null),
      20_000,
    );
    assert.equal(await input.getAttribute('placeholder'), 'esc to stop');
    await driver.actions().sendKeys(Key.ESCAPE).perform();
    await until('the cancel', async () => ((await journal.entries('conversations.cancel')).length === 1 ? true : null), 10_000);
    await until(
      'the placeholder after a stop',
      async () => ((await input.getAttribute('placeholder')) === 'Tell Olvy what to do instead…' ? true : null),
      10_000,
    );
  });

  it('keeps a long reply when a second message is sent during it, and answers that one after it', async () => {
    const long = 'The tide comes in over the flats and goes out again. '.repeat(8).trim();
    const short = 'The moon pulls the water.';
    await system.cloud('POST', '/replies/next', { text: long, chunk_size: 4, pause_ms: 60 });
    const input = await field();
    await clickOn(driver, input);
    await driver.actions().sendKeys('Tell me about the tides', Key.ENTER).perform();
    await until(
      'the long reply under way',
      async () => (((await driver.executeScript(streaming)) ?? '').length > 20 ? true : null),
      20_000,
    );
    await system.cloud('POST', '/replies/next', { text: short });
    await driver.actions().sendKeys('And the moon?', Key.ENTER).perform();
    const replies = await until(
      'both replies filed',
      async () => {
        const filedReplies = await driver.executeScript(filed('assistant'));
        return filedReplies.includes(long) && filedReplies.includes(short) ? filedReplies : null;
      },
      30_000,
    );
    assert.ok(replies.indexOf(long) < replies.indexOf(short), 'the long reply stays above the one after it');
    const asked = (await driver.executeScript(filed('user'))).slice(-2);
    assert.deepEqual(asked, ['Tell me about the tides', 'And the moon?']);
  });

  it("pops out into a window with Olvy's conversation, where an approval answered inline closes the main window's card", async () => {
    await fromMainWindow();
    // A message of this case's own, to find in the popped-out conversation.
    await system.cloud('POST', '/replies/next', { text: 'Seen in both windows.' });
    await sendChatMessage(driver, 'before the pop-out');
    await until(
      'the reply filed',
      async () => ((await driver.executeScript(filed('assistant'))).includes('Seen in both windows.') ? true : null),
      20_000,
    );
    await clickOn(driver, await button('Pop out into separate window'));
    await installBridge(driver);
    await until(
      'the window "detached-chat-olvy"',
      async () => {
        const answer = await invoke(driver, 'plugin:window|get_all_windows');
        return answer.ok && answer.value.includes('detached-chat-olvy') ? true : null;
      },
      15_000,
    );
    const chat = await until(
      'its handle',
      async () => (await driver.getAllWindowHandles()).find((h) => h !== main) ?? null,
      15_000,
    );
    await driver.switchTo().window(chat);
    await untilChatShown(driver);
    assert.equal(new URL(await driver.getCurrentUrl()).pathname, '/detached/chat/olvy');
    await until(
      'OLVY in the header',
      () => driver.executeScript('return !!document.querySelector(\'[aria-label="Chat with Olvy"]\') || null'),
      15_000,
    );
    await until(
      "Olvy's conversation",
      async () => ((await driver.executeScript(filed('user'))).includes('before the pop-out') ? true : null),
      15_000,
    );
    // Olvy leads the world and would be in focus; the main window's card is for a companion out of focus.
    await driver.switchTo().window(main);
    await bringForward('Juno');
    await driver.switchTo().window(chat);

    const pushed = await system.cloud('POST', '/streams/push', {
      event: 'tool_approval_request',
      data: {
        approval_id: 'ap-drawer',
        helper_name: 'Olvy',
        tool_name: 'GMAIL_SEND_EMAIL',
        display_detail: 'subject=Harbour',
      },
    });
    assert.ok(pushed.delivered >= 2, 'both windows listen');
    const approve = await until(
      'the inline approval',
      async () =>
        (
          await driver.findElements(By.xpath('//*[@data-approval-id="ap-drawer"]//button[normalize-space()="Approve"]'))
        )[0] ?? null,
      10_000,
    );
    await driver.switchTo().window(main);
    await until(
      'the card in the main window',
      async () => ((await driver.executeScript(cardsScript)).length === 1 ? true : null),
      10_000,
    );
    await driver.switchTo().window(chat);
    await clickOn(driver, approve);
    await until('the answer', async () => ((await journal.entries('toolApprovals.answer')).length === 1 ? true : null), 10_000);
    assert.deepEqual((await journal.entries('toolApprovals.answer'))[0].body, { approved: true });
    await driver.switchTo().window(main);
    await until(
      "the main window's card closed",
      async () => ((await driver.executeScript(cardsScript)).length === 0 ? true : null),
      10_000,
    );

    await driver.switchTo().window(chat);
    await clickOn(driver, await driver.findElement(By.css('button[title="Dock back into main window"]')));
    await driver.switchTo().window(main);
    await until(
      'the chat window gone',
      async () => ((await driver.getAllWindowHandles()).length === 1 ? true : null),
      10_000,
    );
  });

  /** Clicks the occupant's dot until it is in focus; the world's section scrolls it into sight first. */
  const bringForward = (name) => {
    const dot = By.css(`[data-world-switcher] [role="tab"][aria-label="Bring ${name} forward"]`);
    return clickUntil(driver, dot, `${name} in focus`, async () => {
      const [element] = await driver.findElements(dot);
      return (await element?.getAttribute('aria-selected')) === 'true' ? true : null;
    });
  };

  it('with Juno brought forward, a fresh start shows placeholders for at least 1.5 s, then Juno works from a clean slate', async () => {
    await fromMainWindow();
    await system.cloud('PUT', '/fresh-start', { delay_ms: 100 });
    await bringForward('Brain');
    await bringForward('Juno');
    assert.equal(await driver.executeScript(freshTitle), 'Fresh start — get Juno out of a rut');

    // Times taken in the page, at the press and when the placeholders go: a busy WebDriver round
    // trip cannot shorten or lengthen them.
    await driver.executeScript(
      `const button = document.querySelector('button[aria-label="Fresh start"]');
       window.__fresh = {};
       button.addEventListener('click', () => { window.__fresh.pressed = performance.now(); }, { capture: true, once: true });
       const watch = new MutationObserver(() => {
         if (document.querySelectorAll('[data-placeholder-bubble]').length > 0) window.__fresh.shown ??= performance.now();
         else if (window.__fresh.shown !== undefined) { window.__fresh.gone = performance.now(); watch.disconnect(); }
       });
       watch.observe(document.body, { childList: true, subtree: true });`,
    );
    await clickOn(driver, await button('Fresh start'));
    await until('the placeholders', async () => ((await driver.executeScript(bubbles)) >= 3 ? true : null), 2_000);
    await until(
      'the clean slate',
      async () => ((await driver.executeScript(freshTitle)) === 'Juno is working from a clean slate' ? true : null),
      10_000,
    );
    const fresh = await until(
      'the placeholders gone',
      () => driver.executeScript('return window.__fresh.gone !== undefined && window.__fresh'),
      10_000,
    );
    assert.ok(
      fresh.gone - fresh.pressed >= 1_500,
      `the placeholders stayed ${Math.round(fresh.gone - fresh.pressed)} ms, not 1.5 s`,
    );
    assert.equal(await driver.executeScript(bubbles), 0);
    assert.deepEqual(
      (await journal.entries('freshStart.start')).map((e) => [e.method, e.path, e.status]),
      [['POST', `/helpers/${junoId}/fresh-start`, 200]],
    );
  });

  it('with Olvy brought forward, a fresh start sends nothing', async () => {
    await fromMainWindow();
    await until(
      'Olvy in the switcher',
      async () =>
        (await driver.findElements(By.css('[data-world-switcher] [role="tab"][aria-label="Bring Olvy forward"]'))).length ===
        1
          ? true
          : null,
      10_000,
    );
    await bringForward('Olvy');
    const before = (await journal.entries('freshStart.start')).length;
    await clickOn(driver, await button('Fresh start'));
    await sleep(2_000);
    assert.equal((await journal.entries('freshStart.start')).length, before);
    assert.equal(await driver.executeScript(bubbles), 0);
  });
});
