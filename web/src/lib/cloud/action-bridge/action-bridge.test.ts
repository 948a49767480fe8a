// The bridge end to end inside the desktop shell: a fake host answers the
// native calls, msw plays the cloud, and a manual clock runs the timers.
import { http, HttpResponse } from 'msw';
import { afterAll, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { HostError, installFakeBridge, type FakeBridge } from '../../../test/fake-bridge';
import { at, cloud } from '../../../test/cloud';
import { ManualClock } from '../../../test/fakes';
import type { ManagedEventSourceHandlers } from '../managed-event-source';
import type { ActionBridge } from './action-bridge';

type Core = typeof import('./action-bridge');
type Verbs = typeof import('./verbs');
type Direct = typeof import('../api');
type Native = typeof import('../../native/native-call');

const DEVICE = '6f1c3b0e-8d2a-4c55-9e7a-1b2c3d4e5f60';
const OTHER_DEVICE = '00000000-0000-4000-8000-000000000000';

let host: FakeBridge;
let core: Core;
let verbs: Verbs;
let direct: Direct;
let native: Native;

beforeAll(async () => {
  host = installFakeBridge();
  // The shell test runs once at load, so the modules load after the fake host.
  vi.resetModules();
  core = await import('./action-bridge');
  verbs = await import('./verbs');
  direct = await import('../api');
  native = await import('../../native/native-call');
});

afterAll(() => host.remove());

interface CloudLog {
  registered: unknown[];
  claimed: string[];
  results: unknown[];
}

/** The cloud's local-action endpoints; `claim` answers each handle, `result` may fail. */
function playCloud(
  options: { claim?: (handle: string) => Response; result?: (attempt: number) => Response } = {},
): CloudLog {
  const log: CloudLog = { registered: [], claimed: [], results: [] };
  cloud.use(
    http.post(at('/local-actions/register'), async ({ request }) => {
      log.registered.push(await request.json());
      return HttpResponse.json({ ok: true });
    }),
    http.post(at('/local-actions/claim'), async ({ request }) => {
      const { handle } = (await request.json()) as { handle: string };
      log.claimed.push(handle);
      return (
        options.claim?.(handle) ??
        HttpResponse.json({ verb: 'click_at', args: { monitor: 'Right', nx: 0.5, ny: 0.25 }, helper_name: 'Juno' })
      );
    }),
    http.post(at('/local-actions/result'), async ({ request }) => {
      log.results.push(await request.json());
      return options.result?.(log.results.length) ?? HttpResponse.json({ ok: true });
    }),
  );
  return log;
}

interface Harness {
  bridge: ActionBridge;
  clock: ManualClock;
  warnings: string[];
  infos: string[];
  stream: { handlers?: ManagedEventSourceHandlers; opened: number; closed: number };
}

function makeBridge(): Harness {
  const clock = new ManualClock();
  clock.time = 1_000_000;
  const warnings: string[] = [];
  const infos: string[] = [];
  const stream: Harness['stream'] = { opened: 0, closed: 0 };
  // The same path the page uses: through bridge.ts to the (fake) host.
  const invoke = native.invokeNative;
  const bridge = core.createActionBridge({
    invoke,
    cloud: {
      register: (device) => direct.directApi.localActions.register(device),
      claim: (handle) => direct.directApi.localActions.claim(handle),
      result: (outcome) => direct.directApi.localActions.result(outcome),
    },
    describeDevice: async () => ({ name: 'This Mac', platform: 'macos' }),
    openStream: (_address, handlers) => {
      stream.opened += 1;
      stream.handlers = handlers;
      return { close: () => void (stream.closed += 1) };
    },
    streamAddress: () => 'https://cloud.test/api/stream?token=t',
    runLocalAction: (verb, args, actor) => verbs.runLocalAction(verb, args, actor, { invoke, onMac: async () => true }),
    clock,
    randomId: () => 'made-fresh-id',
    log: {
      info: (...parts: unknown[]) => void infos.push(parts.join(' ')),
      warn: (...parts: unknown[]) => void warnings.push(parts.join(' ')),
    },
  });
  return { bridge, clock, warnings, infos, stream };
}

const announce = (requestId: string, deviceId = DEVICE, handle = `h-${requestId}`) => ({
  request_id: requestId,
  device_id: deviceId,
  handle,
});

const nativeCalls = (cmd: string) => host.calls.filter((c) => c.cmd === cmd).map((c) => c.args);

beforeEach(() => {
  host.calls.length = 0;
  host.handle('keychain_get', ({ key }) => (key === 'device_id' ? DEVICE : null));
  host.handle('keychain_set', () => null);
  host.handle(
    'local_click_at',
    ({ monitor, nx, ny }) => `Clicked at ${Number(nx) * 100}% across, ${Number(ny) * 100}% down on ${String(monitor)}.`,
  );
});

describe('handling a local action announcement', () => {
  it("claims an action for this device, runs its command and posts the host's sentence", async () => {
    const cloudLog = playCloud();
    const { bridge } = makeBridge();
    await bridge.handleActionRequest(announce('r1'));
    expect(cloudLog.claimed).toEqual(['h-r1']);
    expect(nativeCalls('local_click_at')).toEqual([
      { monitor: 'Right', nx: 0.5, ny: 0.25, double: false, actor: 'Juno' },
    ]);
    expect(cloudLog.results).toEqual([
      { request_id: 'r1', result: 'Clicked at 50% across, 25% down on Right.', error: null },
    ]);
  });

  it.each([
    ['another device id', announce('r2', OTHER_DEVICE)],
    ['no request id', { device_id: DEVICE, handle: 'h' }],
    ['an empty handle', { request_id: 'r3', device_id: DEVICE, handle: '' }],
    ['no device id', { request_id: 'r4', handle: 'h' }],
    ['a request id that is not text', { request_id: 7, device_id: DEVICE, handle: 'h' }],
  ])('drops an announcement with %s before any request', async (_label, announcement) => {
    const cloudLog = playCloud();
    const { bridge } = makeBridge();
    await bridge.handleActionRequest(announcement);
    expect(cloudLog).toEqual({ registered: [], claimed: [], results: [] });
  });

  it('claims a repeated announcement once', async () => {
    const cloudLog = playCloud();
    const { bridge } = makeBridge();
    await bridge.handleActionRequest(announce('r5'));
    await bridge.handleActionRequest(announce('r5'));
    expect(cloudLog.claimed).toEqual(['h-r5']);
    expect(cloudLog.results).toHaveLength(1);
  });

  it('forgets the oldest request id after 501 different ones', { timeout: 30_000 }, async () => {
    const cloudLog = playCloud({
      claim: () => HttpResponse.json({ detail: 'This local action was already claimed.' }, { status: 409 }),
    });
    const { bridge } = makeBridge();
    for (let n = 0; n <= core.MAX_SEEN_REQUESTS; n += 1) await bridge.handleActionRequest(announce(`id-${n}`));
    await bridge.handleActionRequest(announce('id-1'));
    expect(cloudLog.claimed).toHaveLength(core.MAX_SEEN_REQUESTS + 1);
    await bridge.handleActionRequest(announce('id-0'));
    expect(cloudLog.claimed.at(-1)).toBe('h-id-0');
  });

  it('posts nothing and never retries when the claim is refused', async () => {
    const cloudLog = playCloud({
      claim: () => HttpResponse.json({ detail: 'This local action was already claimed.' }, { status: 409 }),
    });
    const { bridge, warnings } = makeBridge();
    await bridge.handleActionRequest(announce('r6'));
    await bridge.handleActionRequest(announce('r6'));
    expect(cloudLog.claimed).toEqual(['h-r6']);
    expect(cloudLog.results).toEqual([]);
    expect(host.calls.filter((c) => c.cmd.startsWith('local_'))).toEqual([]);
    expect(warnings).toEqual([expect.stringMatching(/^\[action-bridge\] claim failed: API 409/)]);
  });

  it.each([
    [
      'an unknown verb gets the unsupported-verb sentence',
      { verb: 'paint' },
      'This version of Olvy OS does not support "paint".',
    ],
    [
      "a failing command's error text goes back unchanged",
      { verb: 'type_text', args: { app: 'Notes', text: 'hi' } },
      'Notes is not granted. Ask the user to allow it on the card.',
    ],
    [
      'a command the host lacks answers with its own sentence',
      { verb: 'list_apps' },
      'Command local_list_apps not found',
    ],
    [
      'click_at without nx is refused by the host, and that refusal is posted',
      { verb: 'click_at', args: { ny: 0.5 } },
      'nx must be a number',
    ],
  ])('%s', async (_label, claim, error) => {
    host.handle('local_type_text', () => {
      throw new HostError('Notes is not granted. Ask the user to allow it on the card.');
    });
    host.handle('local_click_at', ({ nx }) => {
      if (typeof nx !== 'number') throw new HostError('nx must be a number');
      return 'Clicked.';
    });
    const cloudLog = playCloud({ claim: () => HttpResponse.json(claim) });
    const { bridge } = makeBridge();
    await bridge.handleActionRequest(announce('r7'));
    expect(cloudLog.results).toEqual([{ request_id: 'r7', result: null, error }]);
  });

  it('sends the missing nx to the host as null', async () => {
    playCloud({ claim: () => HttpResponse.json({ verb: 'click_at', args: { ny: 0.5 } }) });
    const { bridge } = makeBridge();
    await bridge.handleActionRequest(announce('r8'));
    expect(nativeCalls('local_click_at')).toEqual([{ monitor: null, nx: null, ny: 0.5, double: false, actor: null }]);
  });
});

describe('posting a result', () => {
  /** Handles one announcement while the manual clock runs the back-off timers. */
  async function handleWithClock(harness: Harness, requestId: string) {
    let done = false;
    const handled = harness.bridge.handleActionRequest(announce(requestId)).then(() => {
      done = true;
    });
    for (let i = 0; i < 200 && !done; i += 1) {
      await new Promise((resolve) => setTimeout(resolve, 1));
      harness.clock.advance(Math.max(0, harness.clock.pending()[0] ?? 0));
    }
    await handled;
  }

  it('tries a failed post again after a short back-off until it is taken', async () => {
    const cloudLog = playCloud({
      result: (attempt) =>
        attempt < 3 ? HttpResponse.json({ detail: 'busy' }, { status: 503 }) : HttpResponse.json({ ok: true }),
    });
    const harness = makeBridge();
    const started = harness.clock.now();
    await handleWithClock(harness, 'p1');
    expect(cloudLog.results).toHaveLength(3);
    expect(new Set(cloudLog.results.map((r) => JSON.stringify(r))).size).toBe(1);
    expect(harness.clock.now() - started).toBe(core.RESULT_RETRY_DELAYS_MS[0]! + core.RESULT_RETRY_DELAYS_MS[1]!);
    expect(harness.warnings).toEqual([]);
  });

  it('gives up with a warning after the last try', async () => {
    const cloudLog = playCloud({ result: () => HttpResponse.error() });
    const harness = makeBridge();
    await handleWithClock(harness, 'p2');
    expect(cloudLog.results).toHaveLength(core.RESULT_RETRY_DELAYS_MS.length + 1);
    expect(harness.warnings).toEqual([expect.stringMatching(/^\[action-bridge\] result POST failed:/)]);
  });

  it('does not repeat a post the cloud refused for good', async () => {
    const cloudLog = playCloud({
      result: () => HttpResponse.json({ detail: 'This local action already has a result.' }, { status: 409 }),
    });
    const harness = makeBridge();
    await handleWithClock(harness, 'p3');
    expect(cloudLog.results).toHaveLength(1);
    expect(harness.warnings).toEqual([
      '[action-bridge] result POST failed: API 409: {"detail":"This local action already has a result."}',
    ]);
  });
});

describe('the device id', () => {
  it('is read from the keychain once and then held', async () => {
    const { bridge } = makeBridge();
    expect(await bridge.getDeviceId()).toBe(DEVICE);
    expect(await bridge.getDeviceId()).toBe(DEVICE);
    expect(nativeCalls('keychain_get')).toEqual([{ key: 'device_id' }]);
  });

  it.each([
    ['the keychain has none', () => null],
    ['the keychain holds empty text', () => ''],
    [
      'the keychain read fails',
      () => {
        throw new HostError('keychain get: locked');
      },
    ],
  ])('is made and stored once when %s, even for two first callers', async (_label, answer) => {
    host.handle('keychain_get', answer);
    const { bridge } = makeBridge();
    expect(await Promise.all([bridge.getDeviceId(), bridge.getDeviceId()])).toEqual(['made-fresh-id', 'made-fresh-id']);
    expect(nativeCalls('keychain_set')).toEqual([{ key: 'device_id', value: 'made-fresh-id' }]);
  });

  it('is still used when the keychain refuses to store it', async () => {
    host.handle('keychain_get', () => null);
    host.handle('keychain_set', () => {
      throw new HostError('keychain set: denied');
    });
    const { bridge } = makeBridge();
    expect(await bridge.getDeviceId()).toBe('made-fresh-id');
  });
});

describe('registration', () => {
  const settle = () => vi.waitFor(() => new Promise((resolve) => setTimeout(resolve, 5)));

  it('registers at start, every 45 s, and shares one request between concurrent callers', async () => {
    const cloudLog = playCloud();
    const { bridge, clock, stream } = makeBridge();
    bridge.start();
    bridge.start();
    await vi.waitFor(() => expect(cloudLog.registered).toHaveLength(1));
    expect(cloudLog.registered[0]).toEqual({ device_id: DEVICE, name: 'This Mac', platform: 'macos' });
    expect(stream.opened).toBe(1);
    await Promise.all([bridge.registerDevice(), bridge.registerDevice()]);
    expect(cloudLog.registered).toHaveLength(2);
    clock.advance(core.REGISTER_EVERY_MS);
    await vi.waitFor(() => expect(cloudLog.registered).toHaveLength(3));
  });

  it('registers again on a stream open only when none succeeded or the last is 20 s old', async () => {
    let refuse = true;
    const cloudLog = playCloud();
    cloud.use(
      http.post(at('/local-actions/register'), async ({ request }) => {
        cloudLog.registered.push(await request.json());
        return refuse ? HttpResponse.json({ detail: 'down' }, { status: 503 }) : HttpResponse.json({ ok: true });
      }),
    );
    const { bridge, clock, stream, infos, warnings } = makeBridge();
    bridge.start();
    await vi.waitFor(() => expect(warnings).toEqual([expect.stringMatching(/^\[action-bridge\] register failed:/)]));
    refuse = false;
    stream.handlers?.onOpen?.();
    await vi.waitFor(() => expect(cloudLog.registered).toHaveLength(2));
    expect(infos).toEqual(['[action-bridge] connected']);
    clock.advance(10_000);
    stream.handlers?.onOpen?.();
    await settle();
    expect(cloudLog.registered).toHaveLength(2);
    clock.advance(10_000);
    stream.handlers?.onOpen?.();
    await vi.waitFor(() => expect(cloudLog.registered).toHaveLength(3));
  });

  it('registers again for each new session at once, and stops for the old one', async () => {
    const cloudLog = playCloud();
    const { bridge, clock, stream } = makeBridge();
    const stopFirst = bridge.start();
    await vi.waitFor(() => expect(cloudLog.registered).toHaveLength(1));
    // Signed out a few seconds later: no more registrations for that session.
    clock.advance(5_000);
    stopFirst();
    expect(stream.closed).toBe(1);
    clock.advance(core.REGISTER_EVERY_MS * 2);
    await settle();
    expect(cloudLog.registered).toHaveLength(1);
    // Signed in again at once: registered without waiting, on a stream of its own.
    const opened = stream.opened;
    const stopSecond = bridge.start();
    await vi.waitFor(() => expect(cloudLog.registered).toHaveLength(2));
    expect(stream.opened).toBe(opened + 1);
    clock.advance(core.REGISTER_EVERY_MS);
    await vi.waitFor(() => expect(cloudLog.registered).toHaveLength(3));
    stopSecond();
    expect(stream.closed).toBe(2);
  });

  it('hands parsed stream events to the handler and drops data that does not parse', async () => {
    const cloudLog = playCloud();
    const { bridge, stream } = makeBridge();
    bridge.start();
    const listener = stream.handlers?.listeners?.local_action_request;
    listener?.(new MessageEvent('local_action_request', { data: '{not json' }));
    listener?.(new MessageEvent('local_action_request', { data: JSON.stringify(announce('s1')) }));
    await vi.waitFor(() => expect(cloudLog.results).toHaveLength(1));
    expect(cloudLog.claimed).toEqual(['h-s1']);
  });
});
