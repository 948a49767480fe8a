// The cloud asks, the interface claims, the host acts, the result goes back:
// local actions announced by the cloud stand-in, run by the real host on a
// simulated two-monitor Mac, answered into the stand-in's record.
import assert from 'node:assert/strict';
import { randomBytes } from 'node:crypto';
import { mkdir, writeFile } from 'node:fs/promises';
import { join } from 'node:path';
import { describe, it } from 'node:test';
import { installBridge, invoke, logOut, record, recorded, signInThroughPage } from '../lib/page.mjs';
import { systemForSuite } from '../lib/suite.mjs';
import { root, sleep, until } from '../lib/system.mjs';
import { journalOf, untilCloudActionsListen } from '../lib/cloud.mjs';

// The stand-in's seeded user (cloud-standin/README.md).
const user = { email: 'ada@harbour.test', password: 'standin-ada-2030' };

describe('local actions from the cloud', { timeout: 240_000 }, () => {
  let driver;
  let deviceId;

  /** Announces a local action and waits until this desktop has answered it. */
  async function act(order) {
    const issued = await system.cloud('POST', '/local-actions', order);
    assert.ok(issued.delivered >= 1, `the announcement reached the page (${JSON.stringify(issued)})`);
    return until(
      `an answer to ${order.verb}`,
      async () => {
        const { actions } = await system.cloud('GET', '/local-actions');
        const action = actions.find((a) => a.request_id === issued.request_id);
        return action?.status === 'done' ? action : null;
      },
      30_000,
    );
  }

  const system = systemForSuite(
    {
      cloud: true,
      keyring: true,
      extraEnv: { OLVY_SCENARIO: join(root, 'tests/scenarios/two_monitors_pointer.json') },
    },
    { ready: signIn },
  );

  async function signIn(started) {
    driver = started.driver;
    await signInThroughPage(driver, user);
    // Signed in inside the shell: the bridge registers this desktop and listens.
    const registration = await untilCloudActionsListen(system);
    deviceId = registration.body.device_id;
    assert.match(deviceId, /^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/);
    await installBridge(driver);
  }

  it('keeps the device id in the keychain', async () => {
    const stored = await invoke(driver, 'keychain_get', { key: 'device_id' });
    assert.deepEqual(stored, { ok: true, value: deviceId, keys: null });
  });

  it("clicks on the right monitor of a granted application and posts the host's sentence", async () => {
    const grant = await invoke(driver, 'local_grant_app', { app: 'Pixel Studio' });
    assert.equal(grant.ok, true, grant.error);
    await record(driver, 'olvy-driving');
    const action = await act({ verb: 'click_at', args: { monitor: 'right', nx: 0.5, ny: 0.5 }, helper_name: 'Juno' });
    assert.equal(action.error, null);
    assert.equal(action.result, 'Clicked at 50% across, 50% down monitor 2 (right) in Pixel Studio.');
    // The driving indicator went on for the click, for the companion that asked, and off again.
    const driving = await recorded(driver, 'olvy-driving');
    assert.deepEqual(
      driving.map(({ active, action: what, actor }) => ({ active, what, actor })),
      [
        { active: true, what: 'Clicking in Pixel Studio', actor: 'Juno' },
        { active: false, what: '', actor: 'Juno' },
      ],
    );
  });

  it("presses a located control of a granted application and posts the host's sentence", async () => {
    const grant = await invoke(driver, 'local_grant_app', { app: 'Pixel Studio' });
    assert.equal(grant.ok, true, grant.error);
    await record(driver, 'olvy-driving');
    const action = await act({
      verb: 'click_element',
      args: { app: 'Pixel Studio', locator: 'AXButton\tExport\t0.0' },
      helper_name: 'Juno',
    });
    assert.equal(action.error, null);
    assert.equal(action.result, 'Pressed "Export" in Pixel Studio.');
    // The indicator went on for the press and off again.
    const driving = (await recorded(driver, 'olvy-driving')).map(({ active, action: what }) => ({ active, what }));
    assert.deepEqual(driving, [
      { active: true, what: 'Clicking in Pixel Studio' },
      { active: false, what: '' },
    ]);
  });

  it('raises a consent card for an application without a grant, and posts the refusal', async () => {
    await record(driver, 'olvy-grant-request');
    // Sketchbook sits below the middle of the right monitor, towards its left.
    const issued = await system.cloud('POST', '/local-actions', {
      verb: 'click_at',
      args: { monitor: 'right', nx: 0.265, ny: 0.787 },
      helper_name: 'Pax',
    });
    const [card] = await until(
      'the consent card',
      async () => {
        const cards = await recorded(driver, 'olvy-grant-request');
        return cards.length > 0 ? cards : null;
      },
      20_000,
    );
    assert.equal(card.display_name, 'Sketchbook');
    assert.equal(card.actor, 'Pax');
    const answered = await invoke(driver, 'local_grant_request_respond', { nonce: card.nonce, allow: false });
    assert.equal(answered.ok, true, answered.error);
    const action = await until(
      'the refusal',
      async () => {
        const { actions } = await system.cloud('GET', '/local-actions');
        const found = actions.find((a) => a.request_id === issued.request_id);
        return found?.status === 'done' ? found : null;
      },
      20_000,
    );
    assert.equal(action.result, null);
    assert.match(action.error, /^The user was asked on screen to .+ and chose "Not now", so this action did not run\./);
  });

  it('leaves an action for another device unclaimed', async () => {
    const other = await system.cloud('POST', '/local-actions', {
      verb: 'click_at',
      args: { monitor: 'right', nx: 0.5, ny: 0.5 },
      device_id: '00000000-0000-4000-8000-000000000000',
    });
    assert.ok(other.delivered >= 1);
    // An action for this desktop, announced after it, is answered; the other one is still untouched.
    await act({ verb: 'paint', device_id: deviceId });
    await sleep(1_000);
    const { actions } = await system.cloud('GET', '/local-actions');
    assert.equal(actions.find((a) => a.request_id === other.request_id)?.status, 'pending');
  });

  it("captures the screen with the terminal's monitor refused and posts the capture", async () => {
    const action = await act({ verb: 'capture_screen', args: {} });
    assert.equal(action.error, null);
    const capture = action.result;
    assert.deepEqual(Object.keys(capture), ['displays', 'png_base64', 'width', 'height']);
    assert.deepEqual(capture.displays[0], {
      monitor: 1,
      label: 'monitor 1 (left, main)',
      width: 0,
      height: 0,
      refused:
        'Not captured — Terminal is visible on this display and is off limits (terminals, System Settings, Keychain Access and password managers are never photographed).',
    });
    assert.equal(capture.displays.length, 2);
    assert.equal(capture.png_base64, capture.displays[1].png_base64);
    // The top-level image is a PNG of the right monitor (1920 × 1080 points), scaled to 1568 wide.
    const png = Buffer.from(capture.png_base64, 'base64');
    assert.equal(png.subarray(1, 4).toString('latin1'), 'PNG');
    assert.deepEqual([png.readUInt32BE(16), png.readUInt32BE(20)], [1568, 882]);
    assert.deepEqual([capture.width, capture.height], [1568, 882]);
  });

  it("describes a named application's tree and posts the host's screen view", async () => {
    const args = { app: 'Pixel Studio', maxElements: null, monitor: null };
    const direct = await invoke(driver, 'local_describe_screen', args);
    assert.equal(direct.ok, true, direct.error);
    const action = await act({ verb: 'describe_screen', args: { app: 'Pixel Studio' } });
    assert.equal(action.error, null);
    const view = action.result;
    assert.deepEqual(Object.keys(view), ['displays', 'note']);
    assert.equal(view.note, null);
    assert.equal(view.displays.length, 1);
    assert.deepEqual(
      view.displays[0].apps.map((app) => [app.name, app.snapshot.app.pid]),
      [['Pixel Studio', 802]],
    );
    assert.deepEqual(view, direct.value);
  });

  it('reads a granted image for a read_file action and posts its bytes as base64', async () => {
    const folder = join(system.home, 'Pictures');
    await mkdir(folder, { recursive: true });
    const file = join(folder, 'chart.png');
    // A PNG signature and 20 KiB in all: the bytes go through unchanged.
    const bytes = Buffer.concat([Buffer.from('89504e470d0a1a0a', 'hex'), randomBytes(20 * 1024 - 8)]);
    await writeFile(file, bytes);
    const grant = await invoke(driver, 'grant_folder_access', { path: folder, label: 'Pictures' });
    assert.equal(grant.ok, true, grant.error);
    const action = await act({ verb: 'read_file', args: { path: file }, helper_name: 'Juno' });
    assert.equal(action.error, null);
    assert.deepEqual(action.result, { content: bytes.toString('base64'), encoding: 'base64' });
  });

  it('answers an unknown verb with the unsupported-verb sentence', async () => {
    const action = await act({ verb: 'paint', args: { colour: 'red' } });
    assert.equal(action.result, null);
    assert.equal(action.error, 'This version of Olvy OS does not support "paint".');
  });

  it("posts a failing command's error text unchanged", async () => {
    const cases = [
      [
        'a monitor that does not exist',
        { verb: 'click_at', args: { monitor: '7', nx: 0.5, ny: 0.5 } },
        'local_click_at',
        { monitor: '7', nx: 0.5, ny: 0.5, double: false, actor: null },
      ],
      [
        'a browser verb with no browser linked',
        { verb: 'browser_read_page', args: { handle: 'c-1' } },
        'chromium_read_page',
        { handle: 'c-1' },
      ],
    ];
    for (const [label, order, cmd, args] of cases) {
      const direct = await invoke(driver, cmd, args);
      assert.equal(direct.ok, false, `${label}: the command fails when called directly`);
      const action = await act(order);
      assert.deepEqual({ result: action.result, error: action.error }, { result: null, error: direct.error }, label);
    }
  });

  it('registers again after signing out and in, and the next action reaches the host', async () => {
    const registrations = async () =>
      (await journalOf(system).entries('localActions.register')).filter((e) => e.status === 200);
    const before = (await registrations()).length;
    await logOut(driver);
    const tenantStreams = async () => {
      const streams = await system.cloud('GET', '/streams?stream=tenant');
      return streams.open ?? streams.count ?? 0;
    };
    await until("the old session's stream closed", async () => ((await tenantStreams()) === 0 ? true : null), 20_000);
    await signInThroughPage(driver, user);
    const again = await until(
      'a registration for the new session',
      async () => ((await registrations()).length > before ? (await registrations()).at(-1) : null),
      20_000,
    );
    assert.equal(again.body.device_id, deviceId, 'the same desktop');
    // The new session's stream may open after its registration.
    await untilCloudActionsListen(system);
    const action = await act({ verb: 'click_at', args: { monitor: 'right', nx: 0.5, ny: 0.5 }, helper_name: 'Juno' });
    assert.equal(action.error, null);
    assert.equal(action.result, 'Clicked at 50% across, 50% down monitor 2 (right) in Pixel Studio.');
  });
});
