// Windows the interface opens at run time, in the real host: a detached chat
// reopened after a reload and docked by its own close control. The integration
// sign-in windows are tried from the integrations view's own check.
import assert from 'node:assert/strict';
import { readFile } from 'node:fs/promises';
import { describe, it } from 'node:test';
import { By } from 'selenium-webdriver';
import { installBridge, invoke, onSignInPage, typeSignIn } from '../lib/page.mjs';
import { systemForSuite } from '../lib/suite.mjs';
import { until } from '../lib/system.mjs';

const appOrigin = 'olvy://localhost';
const user = { email: 'ada@harbour.test', password: 'standin-ada-2030' };

describe('windows the interface opens', { timeout: 300_000 }, () => {
  let driver;
  const system = systemForSuite({ cloud: true, keyring: true }, { ready: (started) => { driver = started.driver; } });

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
  const signedInPage = () =>
    until('the signed-in page', async () => (await driver.getCurrentUrl()) === `${appOrigin}/`, 20_000);
  const reload = async () => {
    await driver.navigate().refresh();
    await signedInPage();
    await until('the shell', () => driver.findElements(By.css('[data-shell-mode]')).then((f) => f.length > 0), 20_000);
  };

  it('signs in', async () => {
    await until('the sign-in page', () => onSignInPage(driver), 20_000);
    await typeSignIn(driver, user);
    await signedInPage();
  });

  it('reopens a listed detached chat at 420 × 650, and its close control docks it for good', async () => {
    await driver.executeScript(`localStorage.setItem('olvy_detached_chats', JSON.stringify(['x']))`);
    await reload();
    await until('the detached chat window', async () => (await labels()).includes('detached-chat-x'), 15_000);
    assert.equal(await ask('plugin:window|title', { label: 'detached-chat-x' }), 'Chat — Olvy OS');
    const size = await ask('plugin:window|outer_size', { label: 'detached-chat-x' });
    const scale = await ask('plugin:window|scale_factor');
    assert.deepEqual(size, { width: 420 * scale, height: 650 * scale });
    // The panel's page takes its close requests once it has loaded; until then a close is not asked of it.
    await until(
      "the panel's page taking its close requests",
      async () =>
        (await readFile(system.logFile, 'utf8')).includes("Window 'detached-chat-x': its page takes its close requests."),
      20_000,
    );
    await system.closeWindow('detached-chat-x');
    await until('the window gone', async () => !(await labels()).includes('detached-chat-x'), 10_000);
    await until(
      'the list emptied',
      async () => (await driver.executeScript(`return localStorage.getItem('olvy_detached_chats')`)) === '[]',
      5_000,
    );
    // The list is empty, so the reloaded shell has nothing to reopen.
    await reload();
    assert.ok(!(await labels()).some((label) => label.startsWith('detached-')));
  });
});
