// The window outlives its page: a web process killed under it is logged and
// the page comes back, signed in; three deaths within a minute leave a native
// message with a Reload button, which brings the page back.
import assert from 'node:assert/strict';
import { readdir, readFile } from 'node:fs/promises';
import { describe, it } from 'node:test';
import { appOrigin, installBridge, invoke, signInThroughPage, untilChatShown } from '../lib/page.mjs';
import { systemForSuite } from '../lib/suite.mjs';
import { until } from '../lib/system.mjs';

const user = { email: 'ada@harbour.test', password: 'standin-ada-2030' };

// The host's web processes: its descendants named WebKitWebProcess (the
// sandbox puts a process or two between them and the host).
async function webProcesses(hostPid) {
  const parents = new Map();
  const commands = new Map();
  for (const name of await readdir('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    const stat = await readFile(`/proc/${name}/stat`, 'utf8').catch(() => '');
    const close = stat.lastIndexOf(')');
    if (close < 0) continue;
    commands.set(Number(name), stat.slice(stat.indexOf('(') + 1, close));
    parents.set(Number(name), Number(stat.slice(close + 2).split(' ')[1]));
  }
  const descends = (pid) => {
    for (let at = parents.get(pid); at !== undefined && at > 1; at = parents.get(at)) if (at === hostPid) return true;
    return false;
  };
  return [...commands]
    .filter(([pid, command]) => command.startsWith('WebKitWebProc') && descends(pid))
    .map(([pid]) => pid);
}

describe('a crash of the page', { timeout: 300_000 }, () => {
  let driver;
  const system = systemForSuite({ cloud: true, keyring: true }, { ready: (started) => void (driver = started.driver) });
  const log = () => readFile(system.logFile, 'utf8');
  const linesOf = async (text) => (await log()).split('\n').filter((line) => line.includes(text));

  const loaded = "Window 'main' finished loading a page";
  const givenUp = "Window 'main' is not loaded again: its page died 3 times within 60 s";
  const killed = new Set();
  const running = async (pid) => {
    const stat = await readFile(`/proc/${pid}/stat`, 'utf8').catch(() => null);
    return stat !== null && stat.slice(stat.lastIndexOf(')') + 2, stat.lastIndexOf(')') + 3) !== 'Z';
  };

  // Kills the page's web process as a fault would, and waits for the host to have seen it.
  async function crashThePage() {
    const before = system.pageDeaths.length;
    const loads = (await linesOf(loaded)).length;
    const pids = await until(
      'a web process',
      async () => {
        const found = (await webProcesses(system.hostPid)).filter((pid) => !killed.has(pid));
        return found.length > 0 ? found : null;
      },
      20_000,
    );
    // The web process catches its first SIGSEGV (the script engine's fault handler puts the
    // default action back and returns, as nothing faulted to run again), so the signal is sent
    // until the process is gone, as a second fault would end it.
    await until(
      'the web process gone',
      async () => {
        let alive = 0;
        for (const pid of pids) {
          if (!(await running(pid))) continue;
          alive += 1;
          process.kill(pid, 'SIGSEGV');
        }
        return alive === 0;
      },
      20_000,
    );
    for (const pid of pids) killed.add(pid);
    await until('the death logged', async () => system.pageDeaths.length > before, 20_000);
    // WebDriver ends its session with the page's web process; a new one is asked for once the
    // window has its next page (or has given up on it), not while its web process starts.
    await until(
      'the page loaded again or given up',
      async () => (await linesOf(loaded)).length > loads || (await linesOf(givenUp)).length > 0,
      30_000,
    );
    driver = await system.newSession();
  }

  // The page back at the start page, signed in (its chat shown), answering a page call.
  async function untilPageBack() {
    await until(
      'the signed-in page again',
      async () =>
        (await driver.getCurrentUrl()) === `${appOrigin}/` &&
        (await driver.executeScript(
          `return document.readyState === 'complete' && !document.querySelector('form[aria-label="Sign in"]')`,
        )),
      30_000,
    );
    await untilChatShown(driver);
    await installBridge(driver);
    const answer = await invoke(driver, 'plugin:app|version');
    assert.equal(answer.ok, true, JSON.stringify(answer));
  }

  it('logs the reason and brings the page back signed in', async () => {
    await signInThroughPage(driver, user);
    // The reloads load the start page: the 3D world stays off through the page's own setting.
    await driver.executeScript("localStorage.setItem('olvy.webgl', 'off')");
    system.expectPageDeaths();
    await crashThePage();
    assert.deepEqual(system.pageDeaths, ['crashed']);
    assert.equal((await linesOf("Window 'main' lost its page: the web process crashed.")).length, 1);
    await untilPageBack();
  });

  it('after three deaths within a minute shows Reload, which brings the page back', async () => {
    // The death of the case before counts while it is under a minute old.
    while ((await linesOf(givenUp)).length === 0) {
      assert.ok(system.pageDeaths.length < 3, `still reloading after ${system.pageDeaths.length} deaths`);
      await crashThePage();
    }
    assert.ok(system.pageDeaths.length >= 3);
    assert.ok((await linesOf("Window 'main' lost its page: the web process crashed.")).length >= 3);
    await system.pressReload('main');
    await until(
      'the reload',
      async () => (await linesOf("Window 'main': the user reloads its page.")).length === 1,
      10_000,
    );
    await untilPageBack();
  });
});
