// Small stand-ins for page facilities that jsdom lacks or that tests must steer.
import type { KeyValueStorage } from '../lib/page/page-storage';
import type { EventSourceLike } from '../lib/cloud/managed-event-source';

export function memoryStorage(initial: Record<string, string> = {}): KeyValueStorage & { data: Map<string, string> } {
  const data = new Map(Object.entries(initial));
  return {
    data,
    get: (key) => data.get(key) ?? null,
    set: (key, value) => void data.set(key, value),
    remove: (key) => void data.delete(key),
  };
}

/** An event source the test opens, fails and feeds by hand. */
export class FakeEventSource implements EventSourceLike {
  static opened: FakeEventSource[] = [];
  static reset() {
    FakeEventSource.opened = [];
  }
  static get last(): FakeEventSource | undefined {
    return FakeEventSource.opened.at(-1);
  }

  onopen: ((event: Event) => void) | null = null;
  onerror: ((event: Event) => void) | null = null;
  closed = false;
  readonly listeners = new Map<string, Array<(event: MessageEvent) => void>>();

  constructor(readonly url: string) {
    FakeEventSource.opened.push(this);
  }

  addEventListener(type: string, listener: (event: MessageEvent) => void) {
    this.listeners.set(type, [...(this.listeners.get(type) ?? []), listener]);
  }

  close() {
    this.closed = true;
  }

  open() {
    this.onopen?.(new Event('open'));
  }

  fail() {
    this.onerror?.(new Event('error'));
  }

  emit(type: string, data: unknown) {
    this.emitRaw(type, JSON.stringify(data));
  }

  /** Sends the data text as it is, JSON or not. */
  emitRaw(type: string, text: string) {
    for (const listener of this.listeners.get(type) ?? []) {
      listener(new MessageEvent(type, { data: text }));
    }
  }
}

/** A clock whose time moves only when the test says; due timers fire in order. */
export class ManualClock {
  time = 0;
  private nextId = 1;
  private readonly timers = new Map<number, { at: number; run: () => void }>();

  readonly now = () => this.time;
  readonly setTimeout = (run: () => void, ms: number) => {
    const id = this.nextId++;
    this.timers.set(id, { at: this.time + ms, run });
    return id as unknown as ReturnType<typeof setTimeout>;
  };
  readonly clearTimeout = (handle: ReturnType<typeof setTimeout>) => {
    this.timers.delete(handle as unknown as number);
  };

  /** Runs `run` every `ms` from now until cleared. */
  readonly setInterval = (run: () => void, ms: number) => {
    const id = this.nextId++;
    const schedule = () =>
      this.timers.set(id, {
        at: this.time + ms,
        run: () => {
          schedule();
          run();
        },
      });
    schedule();
    return id as unknown as ReturnType<typeof setInterval>;
  };
  readonly clearInterval = (handle: ReturnType<typeof setInterval>) => {
    this.timers.delete(handle as unknown as number);
  };

  /** Delays from now of the timers still pending, soonest first. */
  pending(): number[] {
    return [...this.timers.values()].map((t) => t.at - this.time).sort((a, b) => a - b);
  }

  advance(ms: number) {
    const end = this.time + ms;
    for (;;) {
      const due = [...this.timers.entries()].filter(([, t]) => t.at <= end).sort((a, b) => a[1].at - b[1].at)[0];
      if (!due) break;
      this.timers.delete(due[0]);
      this.time = due[1].at;
      due[1].run();
    }
    this.time = end;
  }
}
