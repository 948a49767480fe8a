/**
 * A stand-in for the host's end of the bridge, for tests: it speaks the
 * protocol of bridge.ts on `document`, answers calls from a table of
 * handlers (asynchronously, as the host does) and sends events.
 */
import { CALL_EVENT, MESSAGE_EVENT, PROBE_EVENT, WINDOW_EVENT } from '../lib/native/bridge';

export type FakeHandler = (args: Record<string, unknown>) => unknown;

export interface CallRecord {
  id: string;
  cmd: string;
  args: Record<string, unknown>;
}

/** Thrown by a handler to make the call fail with `message` as the host's error sentence. */
export class HostError {
  constructor(readonly message: string) {}
}

export interface FakeBridge {
  /** Every call received, in order. */
  calls: CallRecord[];
  /** Answers `cmd` with what `handler` returns (once settled, for a promise), or fails it with a thrown or rejected HostError. */
  handle(cmd: string, handler: FakeHandler): void;
  /** Sends an event to the page. */
  emit(event: string, payload: unknown): void;
  /** Sends raw message text, as a broken or foreign host might. */
  send(text: string): void;
  /**
   * Whether the page finds this host (true at first). When false the page counts as
   * outside the shell, yet anything it sends to a host is still heard in `calls`.
   */
  offered: boolean;
  remove(): void;
}

const installed = new Set<FakeBridge>();

/** Removes every fake host still installed: the next test file starts outside the shell. */
export function removeFakeBridges(): void {
  for (const bridge of installed) bridge.remove();
}

/** `label`: the window the page runs in, as the host tells it ("main" unless given). */
export function installFakeBridge(label = 'main'): FakeBridge {
  const handlers = new Map<string, FakeHandler>();
  const calls: CallRecord[] = [];
  const send = (text: string) => document.dispatchEvent(new CustomEvent(MESSAGE_EVENT, { detail: text }));
  const onProbe = (event: Event) => {
    if (bridge.offered) event.preventDefault();
  };
  const onWindow = () => send(JSON.stringify({ kind: 'window', label }));
  const onCall = (event: Event) => {
    const detail = (event as CustomEvent<unknown>).detail;
    if (typeof detail !== 'string') return;
    const call = JSON.parse(detail) as CallRecord;
    calls.push(call);
    const failed = (error: unknown) => ({
      kind: 'answer',
      id: call.id,
      ok: false,
      error: error instanceof HostError ? error.message : String(error),
    });
    setTimeout(() => {
      const handler = handlers.get(call.cmd);
      if (!handler) {
        send(JSON.stringify({ kind: 'answer', id: call.id, ok: false, error: `Command ${call.cmd} not found` }));
        return;
      }
      let value: unknown;
      try {
        value = handler(call.args);
      } catch (error) {
        send(JSON.stringify(failed(error)));
        return;
      }
      // A command the host takes its time over: answered when the promise settles.
      if (value instanceof Promise) {
        value.then(
          (settled: unknown) => send(JSON.stringify({ kind: 'answer', id: call.id, ok: true, value: settled ?? null })),
          (error: unknown) => send(JSON.stringify(failed(error))),
        );
        return;
      }
      send(JSON.stringify({ kind: 'answer', id: call.id, ok: true, value: value ?? null }));
    }, 0);
  };
  document.addEventListener(PROBE_EVENT, onProbe);
  document.addEventListener(CALL_EVENT, onCall);
  document.addEventListener(WINDOW_EVENT, onWindow);
  const bridge: FakeBridge = {
    calls,
    handle: (cmd, handler) => void handlers.set(cmd, handler),
    emit: (event, payload) => send(JSON.stringify({ kind: 'event', event, payload })),
    send,
    remove: () => {
      installed.delete(bridge);
      document.removeEventListener(PROBE_EVENT, onProbe);
      document.removeEventListener(CALL_EVENT, onCall);
      document.removeEventListener(WINDOW_EVENT, onWindow);
    },
    offered: true,
  };
  installed.add(bridge);
  return bridge;
}
