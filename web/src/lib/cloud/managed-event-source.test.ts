// @vitest-environment node
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { FakeEventSource } from '../../test/fakes';
import { systemClock } from '../clock';
import { openManagedEventSource, type ManagedEventSourceHandlers } from './managed-event-source';
import type { RefreshOutcome } from './refresh';
import { TOKEN_REFRESHED_EVENT } from '../page/window-events';

const SECRET = 'eyJhbGciOiJIUzI1NiJ9.c2VjcmV0LXNlc3Npb24.sig';

function start(
  options: { outcome?: RefreshOutcome; address?: () => string | null; handlers?: ManagedEventSourceHandlers } = {},
) {
  const events = new EventTarget();
  const refresh = vi.fn(async (): Promise<RefreshOutcome> => options.outcome ?? 'ok');
  const endSession = vi.fn();
  const log: string[] = [];
  const handlers: ManagedEventSourceHandlers = options.handlers ?? {
    onOpen: () => log.push('open'),
    onError: () => log.push('error'),
  };
  // Delays as the source asked for them; the fake timers then run them.
  const delays: number[] = [];
  const clock = {
    ...systemClock,
    setTimeout: (run: () => void, ms: number) => {
      delays.push(ms);
      return systemClock.setTimeout(run, ms);
    },
  };
  const stream = openManagedEventSource(
    { open: (url) => new FakeEventSource(url), clock, events, tryRefreshToken: refresh, endSession },
    options.address ?? (() => `https://cloud.test/api/stream?token=${SECRET}`),
    handlers,
  );
  return { stream, events, refresh, endSession, log, delays };
}

/** Fails the newest stream and runs the source's timer until it has opened the next one. */
async function failAndReconnect(): Promise<void> {
  const count = FakeEventSource.opened.length;
  FakeEventSource.last?.fail();
  await vi.advanceTimersToNextTimerAsync();
  await vi.advanceTimersByTimeAsync(0);
  expect(FakeEventSource.opened).toHaveLength(count + 1);
}

beforeEach(() => {
  vi.useFakeTimers();
  FakeEventSource.reset();
});

afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
});

describe('managed event source', () => {
  it('backs off by half again after each failure, up to 30 s, and back to 3 s after an open', async () => {
    const { refresh, delays } = start();
    for (let i = 0; i < 8; i += 1) await failAndReconnect();
    expect(delays).toEqual([3000, 4500, 6750, 10125, 15187.5, 22781.25, 30000, 30000]);
    expect(refresh).toHaveBeenCalledTimes(8);

    FakeEventSource.last?.open();
    await failAndReconnect();
    expect(delays.at(-1)).toBe(3000);
  });

  it('calls onOpen and onError and hands named events to their listeners', async () => {
    const received: unknown[] = [];
    const log: string[] = [];
    start({
      handlers: {
        listeners: { local_action_request: (event) => received.push(JSON.parse(event.data as string)) },
        onOpen: () => log.push('open'),
        onError: (...args: unknown[]) => log.push(`error(${args.length})`),
      },
    });
    const first = FakeEventSource.last!;
    first.open();
    first.emit('local_action_request', { handle: 'h1' });
    first.fail();
    // A dropped stream's late events are not delivered.
    first.emit('local_action_request', { handle: 'late' });
    expect(first.closed).toBe(true);
    expect(received).toEqual([{ handle: 'h1' }]);
    expect(log).toEqual(['open', 'error(0)']);
  });

  it('stops for good when the refresh after a failure is refused', async () => {
    const { endSession } = start({ outcome: 'invalid' });
    FakeEventSource.last?.fail();
    await vi.advanceTimersByTimeAsync(3000);
    expect(endSession).toHaveBeenCalledTimes(1);
    await vi.advanceTimersByTimeAsync(120_000);
    expect(FakeEventSource.opened).toHaveLength(1);
  });

  it('keeps reconnecting when the refresh only failed to reach the cloud', async () => {
    const { endSession, delays } = start({ outcome: 'network' });
    await failAndReconnect();
    expect(delays).toEqual([3000]);
    expect(endSession).not.toHaveBeenCalled();
  });

  it('asks for an address again after 3 s while it has none', async () => {
    let address: string | null = null;
    const { delays } = start({ address: () => address });
    expect(FakeEventSource.opened).toHaveLength(0);
    expect(delays).toEqual([3000]);
    await vi.advanceTimersByTimeAsync(3000);
    expect(FakeEventSource.opened).toHaveLength(0);
    address = 'https://cloud.test/api/stream?token=t2';
    await vi.advanceTimersByTimeAsync(3000);
    expect(FakeEventSource.opened.map((s) => s.url)).toEqual(['https://cloud.test/api/stream?token=t2']);
  });

  it('reopens an open stream at once with the new token after a refresh elsewhere', async () => {
    let token = 'one';
    const { events } = start({ address: () => `https://cloud.test/api/stream?token=${token}` });
    const first = FakeEventSource.last!;
    first.open();
    token = 'two';
    events.dispatchEvent(new Event(TOKEN_REFRESHED_EVENT));
    expect(first.closed).toBe(true);
    expect(FakeEventSource.last?.url).toBe('https://cloud.test/api/stream?token=two');
  });

  it('leaves a stream that is waiting to reconnect to its timer when a refresh happens elsewhere', async () => {
    const { events } = start();
    FakeEventSource.last?.fail();
    events.dispatchEvent(new Event(TOKEN_REFRESHED_EVENT));
    expect(FakeEventSource.opened).toHaveLength(1);
    await vi.advanceTimersByTimeAsync(3000);
    expect(FakeEventSource.opened).toHaveLength(2);
  });

  it('does nothing more once closed: no reconnect, no reopen on refresh', async () => {
    const { stream, events, refresh } = start();
    FakeEventSource.last?.fail();
    stream.close();
    await vi.advanceTimersByTimeAsync(60_000);
    events.dispatchEvent(new Event(TOKEN_REFRESHED_EVENT));
    expect(FakeEventSource.opened).toHaveLength(1);
    expect(refresh).not.toHaveBeenCalled();
  });

  it('closes a stream closed while its refresh is in flight without opening another', async () => {
    let settle: (outcome: RefreshOutcome) => void = () => {};
    const events = new EventTarget();
    const stream = openManagedEventSource(
      {
        open: (url) => new FakeEventSource(url),
        clock: systemClock,
        events,
        tryRefreshToken: () => new Promise((resolve) => (settle = resolve)),
        endSession: () => {},
      },
      () => 'https://cloud.test/api/stream?token=x',
    );
    FakeEventSource.last?.fail();
    await vi.advanceTimersByTimeAsync(3000);
    stream.close();
    settle('ok');
    await vi.advanceTimersByTimeAsync(0);
    expect(FakeEventSource.opened).toHaveLength(1);
  });

  it('never writes the stream address or its token to the console', async () => {
    const lines: string[] = [];
    for (const level of ['log', 'info', 'warn', 'error', 'debug'] as const) {
      vi.spyOn(console, level).mockImplementation((...args: unknown[]) => void lines.push(args.map(String).join(' ')));
    }
    const { stream, events } = start({ outcome: 'network' });
    FakeEventSource.last?.open();
    events.dispatchEvent(new Event(TOKEN_REFRESHED_EVENT));
    for (let i = 0; i < 3; i += 1) await failAndReconnect();
    stream.close();
    expect(lines.filter((line) => line.includes(SECRET) || line.includes('token='))).toEqual([]);
  });
});
