// The update watch inside the desktop shell: a fake host, a manual clock.
import { http, HttpResponse } from 'msw';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { at, cloud } from '../../../test/cloud';
import { HostError, installFakeBridge, type FakeBridge } from '../../../test/fake-bridge';
import { ManualClock } from '../../../test/fakes';
import type { UpdateInfo } from '../update-info';

type Watcher = typeof import('./update-watcher');

const HOUR = 3_600_000;

let bridge: FakeBridge;
let clock: ManualClock;
let offers: Array<Record<string, unknown> | null | Error>;
let nextRid: number;

async function load(): Promise<Watcher> {
  vi.resetModules();
  return import('./update-watcher');
}

function offer(version: string, body = '## Fixes\n- one') {
  return { version, current_version: '2.0.12', date: '2026-12-01T10:00:00Z', body };
}

const calls = (cmd: string) => bridge.calls.filter((c) => c.cmd === cmd).map((c) => c.args);
const settle = () => new Promise((done) => setTimeout(done, 0)).then(() => new Promise((d) => setTimeout(d, 0)));

async function until(check: () => boolean) {
  for (let i = 0; i < 50 && !check(); i++) await settle();
  expect(check()).toBe(true);
}

function setVisible() {
  Object.defineProperty(document, 'visibilityState', { configurable: true, value: 'visible' });
  document.dispatchEvent(new Event('visibilitychange'));
}

beforeEach(() => {
  bridge = installFakeBridge();
  clock = new ManualClock();
  offers = [];
  nextRid = 1;
  bridge.handle('plugin:app|version', () => '2.0.12');
  bridge.handle('host_platform', () => ({ os: 'linux', arch: 'x86_64' }));
  bridge.handle('log_from_webview', () => null);
  bridge.handle('plugin:resources|close', () => null);
  bridge.handle('plugin:updater|check', () => {
    const next = offers.length > 1 ? offers.shift() : offers[0];
    if (next instanceof Error) throw new HostError(next.message);
    return next ? { ...next, rid: nextRid++ } : null;
  });
  // The what's-new check after a launch check that finds nothing.
  cloud.use(http.get(at('/update/latest.json'), () => HttpResponse.json({ version: '2.0.11' })));
});

afterEach(() => {
  bridge.remove();
  vi.restoreAllMocks();
});

function handlers() {
  return { onLaunch: vi.fn<(info: UpdateInfo) => void>(), onBackground: vi.fn<(info: UpdateInfo) => void>() };
}

describe('startUpdateWatch', () => {
  it('offers a later release found at launch in the dialog and marks its notes seen', async () => {
    const { startUpdateWatch } = await load();
    offers = [offer('2.0.13')];
    const shown = handlers();
    const stop = startUpdateWatch(shown, clock);
    await until(() => shown.onLaunch.mock.calls.length === 1);

    expect(shown.onLaunch.mock.calls[0]?.[0]).toMatchObject({
      kind: 'available',
      version: '2.0.13',
      notes: '## Fixes\n- one',
      date: '2026-12-01T10:00:00Z',
    });
    expect(shown.onBackground).not.toHaveBeenCalled();
    expect(localStorage.getItem('olvy:whatsnew-seen')).toBe('2.0.13');
    expect(calls('plugin:updater|check')).toEqual([
      { headers: { 'X-Olvy-App-Version': '2.0.12', 'X-Olvy-App-Platform': 'linux', 'X-Olvy-Update-Check': 'launch' } },
    ]);
    await until(() => calls('log_from_webview').length === 1);
    expect(calls('log_from_webview')[0]).toEqual({
      level: 'info',
      scope: 'updater',
      message: 'update 2.0.13 available (launch check)',
    });
    stop();
  });

  it('rechecks on becoming visible only when the last check is more than an hour old', async () => {
    const { startUpdateWatch } = await load();
    offers = [null];
    const stop = startUpdateWatch(handlers(), clock);
    await until(() => calls('plugin:updater|check').length === 1);

    clock.advance(30 * 60_000);
    setVisible();
    await settle();
    expect(calls('plugin:updater|check')).toHaveLength(1);

    clock.advance(31 * 60_000);
    setVisible();
    await until(() => calls('plugin:updater|check').length === 2);
    expect(calls('plugin:updater|check')[1]).toMatchObject({ headers: { 'X-Olvy-Update-Check': 'recheck' } });
    stop();
  });

  it('closes a release offered again at the 4-hour recheck and shows a newer one as the pill only', async () => {
    const { startUpdateWatch } = await load();
    offers = [offer('2.0.13'), offer('2.0.13'), offer('2.0.14')];
    const shown = handlers();
    const stop = startUpdateWatch(shown, clock);
    await until(() => shown.onLaunch.mock.calls.length === 1);

    clock.advance(4 * HOUR);
    await until(() => calls('plugin:resources|close').length === 1);
    expect(calls('plugin:resources|close')).toEqual([{ rid: 2 }]);
    expect(shown.onLaunch).toHaveBeenCalledTimes(1);
    expect(shown.onBackground).not.toHaveBeenCalled();

    clock.advance(4 * HOUR);
    await until(() => shown.onBackground.mock.calls.length === 1);
    expect(shown.onBackground.mock.calls[0]?.[0]).toMatchObject({ kind: 'available', version: '2.0.14' });
    expect(shown.onLaunch).toHaveBeenCalledTimes(1);
    expect(localStorage.getItem('olvy:whatsnew-seen')).toBe('2.0.14');
    stop();
  });

  it('checks at launch only in the first watch of the page', async () => {
    const { startUpdateWatch } = await load();
    offers = [null];
    startUpdateWatch(handlers(), clock)();
    await until(() => calls('plugin:updater|check').length === 1);
    const stop = startUpdateWatch(handlers(), clock);
    await settle();
    expect(calls('plugin:updater|check')).toHaveLength(1);
    clock.advance(4 * HOUR);
    await until(() => calls('plugin:updater|check').length === 2);
    stop();
  });

  it('drops an answer that arrives after the watch stopped', async () => {
    const { startUpdateWatch } = await load();
    offers = [offer('2.0.13')];
    const shown = handlers();
    const stop = startUpdateWatch(shown, clock);
    stop();
    await until(() => calls('plugin:updater|check').length === 1);
    await settle();
    expect(shown.onLaunch).not.toHaveBeenCalled();
    expect(localStorage.getItem('olvy:whatsnew-seen')).toBeNull();
    clock.advance(4 * HOUR);
    expect(calls('plugin:updater|check')).toHaveLength(1);
  });

  it('logs a failed check to the console and the host log', async () => {
    const { startUpdateWatch } = await load();
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => {});
    offers = [new Error('The update server did not answer in time; try again later.')];
    const stop = startUpdateWatch(handlers(), clock);
    await until(() => calls('log_from_webview').length === 1);
    expect(warn).toHaveBeenCalledWith('[updater] Update check failed:', expect.anything());
    expect(calls('log_from_webview')[0]).toEqual({
      level: 'warn',
      scope: 'updater',
      message: 'update check failed: The update server did not answer in time; try again later.',
    });
    stop();
  });

  it('installs through the shell, logs and restarts; a failed install is logged and rejects', async () => {
    const { startUpdateWatch } = await load();
    offers = [offer('2.0.13')];
    const shown = handlers();
    const stop = startUpdateWatch(shown, clock);
    await until(() => shown.onLaunch.mock.calls.length === 1);
    const info = shown.onLaunch.mock.calls[0]![0];

    bridge.handle('plugin:updater|download_and_install', () => {
      throw new HostError("The update's signature does not match its file. Nothing was installed.");
    });
    await expect(info.install()).rejects.toBe("The update's signature does not match its file. Nothing was installed.");
    await until(() => calls('log_from_webview').length === 2);
    expect(calls('log_from_webview')[1]).toEqual({
      level: 'error',
      scope: 'updater',
      message:
        "download/install of 2.0.13 failed: The update's signature does not match its file. Nothing was installed.",
    });
    expect(calls('plugin:process|restart')).toHaveLength(0);

    bridge.handle('plugin:updater|download_and_install', () => null);
    bridge.handle('plugin:process|restart', () => null);
    await info.install();
    expect(calls('plugin:updater|download_and_install').at(-1)).toEqual({ rid: 1 });
    expect(calls('plugin:process|restart')).toHaveLength(1);
    await until(() => calls('log_from_webview').length === 3);
    expect(calls('log_from_webview')[2]).toMatchObject({ message: 'update 2.0.13 installed — relaunching' });
    stop();
  });
});

describe('createUpdateWatcher', () => {
  it('runs one check at a time', async () => {
    const { createUpdateWatcher } = await load();
    let finish: (value: null) => void = () => {};
    const check = vi.fn(() => new Promise<null>((done) => (finish = done)));
    let visible: () => void = () => {};
    const stop = createUpdateWatcher({
      now: clock.now,
      setInterval: clock.setInterval,
      clearInterval: clock.clearInterval,
      check,
      onFound: vi.fn(),
      onLaunchCurrent: vi.fn(),
      onDuplicate: vi.fn(),
      onError: vi.fn(),
      onVisible: (listener) => {
        visible = listener;
        return () => {};
      },
      runLaunchCheck: true,
    });
    clock.advance(4 * HOUR);
    visible();
    expect(check).toHaveBeenCalledTimes(1);
    finish(null);
    await settle();
    clock.advance(4 * HOUR);
    expect(check).toHaveBeenCalledTimes(2);
    stop();
  });
});
