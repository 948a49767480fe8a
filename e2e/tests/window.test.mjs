import assert from 'node:assert/strict';
import { createServer } from 'node:http';
import { randomBytes } from 'node:crypto';
import { mkdir, readFile, stat, writeFile } from 'node:fs/promises';
import { dirname, join } from 'node:path';
import { describe, it } from 'node:test';
import { By } from 'selenium-webdriver';
import { clickOn, hasBridge, installBridge, invoke, record, recorded } from '../lib/page.mjs';
import { systemForSuite } from '../lib/suite.mjs';
import { until } from '../lib/system.mjs';

const appOrigin = 'olvy://localhost';

// Calls the host the way a page's own script could without the interface's
// module: the bridge's document event, and the message handler when the page
// world can see one. Two calls with effects outside the page: a log line
// carrying `note`, and showing the log folder through the system opener.
// Answers are collected until both arrive or the page has waited long enough.
function rawCalls(driver, note) {
  return driver.executeAsyncScript(
    `const [note, done] = arguments;
     const answers = [];
     const calls = [
       { id: 'raw-1', cmd: 'log_from_webview', args: { level: 'info', scope: 'e2e', message: note } },
       { id: 'raw-2', cmd: 'reveal_log_file', args: {} },
     ];
     const finish = () => done({ answers });
     document.addEventListener('olvy:message', (event) => {
       let message;
       try { message = JSON.parse(event.detail); } catch { return; }
       if (message.kind !== 'answer' || !String(message.id).startsWith('raw-')) return;
       answers.push(message);
       if (answers.length === calls.length) finish();
     });
     for (const call of calls) {
       document.dispatchEvent(new CustomEvent('olvy:call', { detail: JSON.stringify(call) }));
       try { window.webkit?.messageHandlers?.olvy?.postMessage(JSON.stringify(call)); } catch {}
     }
     setTimeout(finish, 1000);`,
    note,
  );
}

describe('the Olvy OS window', { timeout: 150_000 }, () => {
  let driver;
  const system = systemForSuite({}, { startTimeoutMs: 120_000, ready: (started) => { driver = started.driver; } });

  it('loads the interface from the host', async () => {
    assert.equal(await driver.getTitle(), 'Olvy OS');
    // Nobody is signed in, so the interface routes to its sign-in page.
    const form = await until(
      'the sign-in page to render',
      () => driver.executeScript("return document.querySelector('form')?.getAttribute('aria-label')"),
      15_000,
    );
    assert.equal(form, 'Sign in');
    assert.equal(await driver.getCurrentUrl(), `${appOrigin}/login`);
  });

  it("keeps the log and the web view's storage to the user", async () => {
    const data = join(dirname(system.home), 'data', 'com.vezira.app');
    // The interface has stored something by now; the folders are made before it could.
    await driver.executeScript("localStorage.setItem('e2e-mode-check', 'x')");
    const modes = {};
    for (const path of [data, join(data, 'webview'), join(data, 'webview', 'data'), join(data, 'olvy-os.log')]) {
      modes[path.slice(data.length) || '/'] = ((await stat(path)).mode & 0o777).toString(8);
    }
    assert.deepEqual(modes, { '/': '700', '/webview': '700', '/webview/data': '700', '/olvy-os.log': '600' });
  });

  it('answers an invoke round trip', async () => {
    await installBridge(driver);
    assert.equal(await hasBridge(driver), true);
    const answer = await invoke(driver, 'get_workspace_info');
    assert.equal(answer.ok, true, answer.error);
    // The answer keeps the record's declared key order across the bridge.
    assert.deepEqual(answer.keys, ['root_path', 'workspace_path', 'exists', 'granted_folders', 'storage_bytes']);
    assert.equal(answer.value.root_path, join(system.home, 'VeziRA'));
  });

  it("rejects a call with a wrong argument with the dispatcher's text", async () => {
    await installBridge(driver);
    const answer = await invoke(driver, 'is_path_accessible', { path: 5 });
    assert.deepEqual(answer, {
      ok: false,
      error: 'invalid args `path` for command `is_path_accessible`: invalid type: integer `5`, expected a string',
    });
    const unknown = await invoke(driver, 'no_such_command_here');
    assert.deepEqual(unknown, { ok: false, error: 'Command no_such_command_here not found' });
  });

  it('answers malformed calls that carry an id, each with its own sentence', async () => {
    // Raw calls, as a page could send them without the bridge module.
    const answers = await driver.executeAsyncScript(
      `const [calls, done] = arguments;
       const got = {};
       const onMessage = (event) => {
         const message = JSON.parse(event.detail);
         if (message.kind !== 'answer' || !(message.id in calls)) return;
         got[message.id] = message;
         if (Object.keys(got).length === Object.keys(calls).length) {
           document.removeEventListener('olvy:message', onMessage);
           done(got);
         }
       };
       document.addEventListener('olvy:message', onMessage);
       for (const detail of Object.values(calls)) {
         document.dispatchEvent(new CustomEvent('olvy:call', { detail }));
       }`,
      {
        'raw-1': '{"id":"raw-1","args":{}}',
        'raw-2': '{"id":"raw-2","cmd":"get_workspace_info","args":[1]}',
      },
    );
    assert.deepEqual(answers, {
      'raw-1': { kind: 'answer', id: 'raw-1', ok: false, error: 'The call names no command.' },
      'raw-2': { kind: 'answer', id: 'raw-2', ok: false, error: 'The arguments of a call must be a JSON object.' },
    });
  });

  it('sends menu-zoom with "0.75" when View > Zoom > 75% is chosen', async () => {
    await installBridge(driver);
    await record(driver, 'menu-zoom');
    await system.chooseMenuItem('View > Zoom > 75%');
    const zooms = await until(
      'the menu-zoom event',
      async () => {
        const seen = await recorded(driver, 'menu-zoom');
        return seen.length > 0 ? seen : null;
      },
      15_000,
    );
    assert.deepEqual(zooms, ['0.75']);
  });

  it('lets the test control answer native choosers, and writes only with the token of the choice', async () => {
    await installBridge(driver);
    const chosen = join(system.home, 'Exports');
    await mkdir(chosen);
    // Answered before the chooser opens: the answer waits for the next one.
    await system.answerDialog(chosen);
    const picked = await invoke(driver, 'pick_folder_path');
    assert.equal(picked.ok, true, picked.error);
    assert.equal(picked.value.path, chosen);
    assert.match(picked.value.token, /^[0-9a-f-]{36}$/);
    const target = join(chosen, 'notes.md');
    const written = await invoke(driver, 'export_to_path', {
      content: 'exported', filename: 'notes.md', targetPath: target, token: picked.value.token,
    });
    assert.equal(written.ok, true, written.error);
    assert.equal(await readFile(target, 'utf8'), 'exported');
    const outside = await invoke(driver, 'export_to_path', {
      content: 'x', filename: 'x', targetPath: join(system.home, 'x.md'), token: picked.value.token,
    });
    assert.deepEqual(outside, { ok: false, error: 'Export token expired or path mismatch' });

    // Asked first, answered once the host says the chooser waits.
    const waiting = async () =>
      (await readFile(system.logFile, 'utf8')).split('A file chooser waits for the test control.').length - 1;
    const before = await waiting();
    const pending = invoke(driver, 'pick_save_path', { defaultName: 'notes.md' });
    await until('the save chooser', async () => (await waiting()) > before, 15_000);
    await system.cancelDialog();
    const cancelled = await pending;
    assert.equal(cancelled.ok, true, cancelled.error);
    assert.equal(cancelled.value, null);
  });

  it("hands a page the bytes of the file its file input's chooser was answered with", async () => {
    const file = join(system.home, 'upload.bin');
    const bytes = randomBytes(4096);
    await writeFile(file, bytes);
    await driver.executeScript(`
      const input = document.createElement('input');
      input.type = 'file';
      input.id = 'e2e-file-input';
      input.style.cssText = 'position:fixed;left:20px;top:20px;width:240px;height:40px;z-index:2147483647';
      document.body.appendChild(input);
      window.__e2eFile = new Promise((done) => input.addEventListener('change', async () => {
        const chosen = input.files[0];
        const data = new Uint8Array(await chosen.arrayBuffer());
        let binary = '';
        for (const byte of data) binary += String.fromCharCode(byte);
        done({ name: chosen.name, base64: btoa(binary) });
      }));`);
    await clickOn(driver, await driver.findElement(By.id('e2e-file-input')));
    await system.answerFileChooser(file);
    const received = await driver.executeAsyncScript('window.__e2eFile.then(arguments[0]);');
    assert.deepEqual(received, { name: 'upload.bin', base64: bytes.toString('base64') });
    await driver.executeScript("document.getElementById('e2e-file-input').remove();");
  });

  it('hands web and mail links that open a window to the system opener, and nothing else', async () => {
    const before = await driver.getCurrentUrl();
    await driver.executeScript(`
      for (const [id, href] of [['file', 'file:///etc/hostname'], ['web', 'https://example.com/a?b=c'],
                                ['tel', 'tel:+15550100'], ['mail', 'mailto:help@example.com']]) {
        const link = document.createElement('a');
        link.id = 'link-' + id; link.href = href; link.target = '_blank'; link.textContent = id;
        link.style.display = 'block';
        document.body.prepend(link);
      }`);
    for (const id of ['file', 'web', 'tel', 'mail']) await driver.findElement({ id: `link-${id}` }).click();
    // Links are handled in order: once the last has reached the opener, the others have had their turn.
    const opened = await until(
      'the mail link to reach the opener',
      async () => ((await system.opened()).includes('mailto:help@example.com') ? system.opened() : null),
      15_000,
    );
    assert.deepEqual(opened, ['https://example.com/a?b=c', 'mailto:help@example.com']);
    assert.equal(await driver.getCurrentUrl(), before);
  });

  it('opens the support page from the Help menu', async () => {
    await system.chooseMenuItem('Help > Olvy OS Support');
    const opened = await until(
      'the support page to reach the opener',
      async () => (await system.opened()).find((target) => target.endsWith('/support')),
      15_000,
    );
    assert.match(opened, /^https:\/\/[^/]+\/support$/);
  });

  it('hands a second launch to the running window', async () => {
    assert.equal(await system.launchAgain(['--from-a-second-launch']), 0);
    await installBridge(driver);
    const answer = await invoke(driver, 'get_workspace_info');
    assert.equal(answer.ok, true, answer.error);
  });

  it('gives a page of another origin no bridge', async () => {
    const server = createServer((_request, response) => {
      response.writeHead(200, { 'content-type': 'text/html' });
      response.end('<!doctype html><title>elsewhere</title><p>another origin</p>');
    });
    await new Promise((done) => server.listen(0, '127.0.0.1', done));
    try {
      const elsewhere = `http://127.0.0.1:${server.address().port}/`;
      await driver.get(elsewhere);
      assert.equal(await driver.getCurrentUrl(), elsewhere);
      await installBridge(driver);
      assert.equal(await hasBridge(driver), false);
      const answer = await invoke(driver, 'is_path_accessible', { path: '/' });
      assert.equal(answer.ok, false);
      assert.match(answer.error, /not available in this page/);
    } finally {
      server.close();
    }
    // Back on the app's own page the bridge is there again.
    await driver.get(`${appOrigin}/index.html`);
    await installBridge(driver);
    assert.equal(await hasBridge(driver), true);
  });

  it("answers and runs no raw bridge call but the app's own top page's", async () => {
    const server = createServer((request, response) => {
      response.writeHead(200, { 'content-type': 'text/html' });
      response.end(
        request.url === '/framing'
          ? `<!doctype html><title>framing</title><iframe src="${appOrigin}/index.html" onload="document.title='framed'"></iframe>`
          : '<!doctype html><title>elsewhere</title><p>another origin</p>',
      );
    });
    await new Promise((done) => server.listen(0, '127.0.0.1', done));
    const marker = `raw-call-${process.pid}-${Date.now()}`;
    const logFile = join(dirname(system.home), 'data', 'com.vezira.app', 'olvy-os.log');
    const openedBefore = await system.opened();
    // The raw calls work: the app's own page is answered.
    await driver.get(`${appOrigin}/index.html`);
    const first = await rawCalls(driver, `${marker} own page first`);
    assert.deepEqual(first.answers.map((answer) => answer.ok), [true, true]);
    try {
      const elsewhere = `http://127.0.0.1:${server.address().port}/`;
      const places = [
        ['another origin', () => driver.get(elsewhere)],
        ['about:blank', () => driver.get('about:blank')],
        ['a data page', () => driver.get('data:text/html,<!doctype html><title>data</title><p>data</p>')],
        [
          'the app page framed by another origin',
          async () => {
            await driver.get(`${elsewhere}framing`);
            await until('the framed app page to load', async () => (await driver.getTitle()) === 'framed', 15_000);
            await driver.switchTo().frame(0);
            assert.match(await driver.executeScript('return location.href'), /^olvy:\/\/localhost\//);
          },
        ],
      ];
      for (const [place, go] of places) {
        await go();
        const outcome = await rawCalls(driver, `${marker} ${place}`);
        assert.deepEqual(outcome.answers, [], place);
        await driver.switchTo().defaultContent();
      }
    } finally {
      server.close();
    }
    // The web view hands its messages over in order, so the other pages'
    // calls, had they been taken, would have left their lines before this one.
    await driver.get(`${appOrigin}/index.html`);
    const last = await rawCalls(driver, `${marker} own page last`);
    assert.deepEqual(last.answers.map((answer) => answer.ok), [true, true]);
    const opened = await until(
      'the own page to reveal the log twice',
      async () => {
        const now = await system.opened();
        return now.length >= openedBefore.length + 2 ? now : null;
      },
      15_000,
    );
    assert.equal(opened.length, openedBefore.length + 2, opened.join('\n'));
    const lines = (await readFile(logFile, 'utf8')).split('\n').filter((line) => line.includes(marker));
    assert.deepEqual(
      lines.map((line) => line.slice(line.indexOf(marker) + marker.length + 1)),
      ['own page first', 'own page last'],
    );
  });
});
