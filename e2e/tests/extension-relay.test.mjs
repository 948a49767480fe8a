// The browser-extension relay of the real host, with a scripted extension as
// its peer: pairing, the first request, the link status and takeover.
import assert from 'node:assert/strict';
import { readFile, stat } from 'node:fs/promises';
import { dirname, join } from 'node:path';
import { describe, it } from 'node:test';
import { connectExtension, relayPortIn } from '../lib/fake-extension.mjs';
import { installBridge, invoke, record, recorded } from '../lib/page.mjs';
import { systemForSuite } from '../lib/suite.mjs';
import { sleep, until } from '../lib/system.mjs';

const pairingSentence = 'That pairing code is not the one Olvy OS is showing.';

describe('the browser-extension relay', { timeout: 150_000 }, () => {
  let driver;
  let code;
  let port;
  const system = systemForSuite(
    { extraEnv: { OLVY_RELAY_PORT: '0' } },
    {
      startTimeoutMs: 120_000,
      ready: async (started) => {
        driver = started.driver;
        await installBridge(driver);
      },
    },
  );
  const status = async () => {
    const answer = await invoke(driver, 'chromium_status');
    assert.ok(answer.ok, answer.error);
    return answer;
  };
  const statusEvents = () => recorded(driver, 'browser-extension-status');

  it('reports no link and opens no port before anything asks for the code', async () => {
    const answer = await status();
    assert.deepEqual(answer.value, { connected: false, browser: 'Chrome' });
    assert.deepEqual(answer.keys, ['connected', 'browser']);
    assert.equal(relayPortIn(await readFile(system.logFile, 'utf8')), null);
  });

  it('starts the relay for the pairing code and answers the same code again', async () => {
    const first = await invoke(driver, 'chromium_pairing_code');
    assert.ok(first.ok, first.error);
    assert.match(first.value, /^\d{6}$/);
    code = first.value;
    port = await until('the relay port in the log', async () => relayPortIn(await readFile(system.logFile, 'utf8')), 10_000);
    assert.equal((await invoke(driver, 'chromium_pairing_code')).value, code);
    assert.ok(!(await readFile(system.logFile, 'utf8')).includes(code), 'the code is never logged');
  });

  it('refuses a handshake from a web page, or without an origin, before any hello', async () => {
    for (const origin of ['http://example.test', null]) {
      await assert.rejects(connectExtension(port, { origin }), (error) => error.status === 403);
    }
    assert.equal((await status()).value.connected, false);
  });

  it('closes a wrong code with the pairing sentence', async () => {
    const extension = await connectExtension(port);
    extension.hello(code === '000000' ? '000001' : '000000');
    const closed = await extension.closed;
    assert.deepEqual(closed, { code: 1008, reason: pairingSentence });
    assert.deepEqual(extension.frames, []);
  });

  it('links the right code, asks for the tabs first and stores the code privately', async () => {
    await record(driver, 'browser-extension-status');
    const extension = await connectExtension(port);
    extension.hello(code, 'edge');
    await until('the first request', () => extension.frames.length > 0, 10_000);
    const id = JSON.parse(extension.frames[0]).id;
    assert.ok(Number.isInteger(id) && id >= 0);
    assert.equal(extension.frames[0], `{"id":${id},"op":"list"}`);
    await until('the status event', async () => (await statusEvents()).length > 0, 10_000);
    assert.deepEqual(await statusEvents(), [{ browser: 'Edge', connected: true }]);
    assert.deepEqual((await status()).value, { connected: true, browser: 'Edge' });

    const file = join(dirname(system.home), 'config', 'VeziRA', 'browser_bridge.json');
    assert.equal(await readFile(file, 'utf8'), `{"code":"${code}"}`);
    assert.equal((await stat(file)).mode & 0o777, 0o600);

    // A newer connection takes over; the older one's end changes nothing.
    const second = await connectExtension(port);
    second.hello(code, 'edge');
    await until('the second link', async () => (await statusEvents()).length > 1, 10_000);
    await extension.close();
    await sleep(500);
    assert.equal((await statusEvents()).length, 2);
    assert.deepEqual((await status()).value, { connected: true, browser: 'Edge' });

    await second.close();
    await until('the unlink event', async () => (await statusEvents()).length > 2, 10_000);
    assert.deepEqual((await statusEvents())[2], { browser: 'Edge', connected: false });
    assert.deepEqual((await status()).value, { connected: false, browser: 'Edge' });
  });
});
