// Open event streams by key ("<tenant id>|tenant", "<tenant id>|conversation:<id>",
// "<tenant id>|terminal:<id>", "voice-room|<token>"). Publishing reaches every
// open copy of a stream.
import type { Context } from 'hono';
import { streamSSE } from 'hono/streaming';

const KEEP_ALIVE_MS = 15_000;

export interface StreamEvent {
  readonly event: string;
  readonly data: unknown;
  readonly id: string;
  /** Sent as the data text unchanged instead of as JSON (malformed-data tests). */
  readonly raw?: string;
}

export interface StreamSink {
  push(event: StreamEvent): void;
  /** Ends the stream from the server side; the client sees an error and reconnects. */
  close(): void;
}

export class StreamHub {
  private readonly sinks = new Map<string, Set<StreamSink>>();
  private nextId = 0;

  subscribe(key: string, sink: StreamSink): () => void {
    const set = this.sinks.get(key) ?? new Set<StreamSink>();
    set.add(sink);
    this.sinks.set(key, set);
    return () => {
      set.delete(sink);
      if (set.size === 0 && this.sinks.get(key) === set) this.sinks.delete(key);
    };
  }

  /** Answers how many open streams received the event. */
  publish(key: string, event: string, data: unknown, raw?: string): number {
    const targets = [...(this.sinks.get(key) ?? [])];
    const message: StreamEvent = { event, data, id: String(++this.nextId), ...(raw === undefined ? {} : { raw }) };
    for (const sink of targets) sink.push(message);
    return targets.length;
  }

  /** Closes the streams whose key passes the test (all when none is given); answers how many. */
  drop(test: (key: string) => boolean = () => true): number {
    let count = 0;
    for (const [key, set] of [...this.sinks]) {
      if (!test(key)) continue;
      for (const sink of [...set]) {
        sink.close();
        count++;
      }
      this.sinks.delete(key);
    }
    return count;
  }

  count(key: string): number {
    return this.sinks.get(key)?.size ?? 0;
  }
}

/** Serves the hub's stream `key` as server-sent events, `opening` first, until it is dropped or the client leaves. */
export function serveHubStream(c: Context, hub: StreamHub, key: string, opening?: StreamEvent): Response {
  return streamSSE(c, async (sse) => {
    const queue: StreamEvent[] = opening ? [opening] : [];
    let ended = false;
    let wake: (() => void) | undefined;
    const stir = () => {
      wake?.();
      wake = undefined;
    };
    const unsubscribe = hub.subscribe(key, {
      push: (event) => {
        queue.push(event);
        stir();
      },
      close: () => {
        ended = true;
        stir();
      },
    });
    sse.onAbort(() => {
      ended = true;
      stir();
    });
    // A comment first, so the client's open event fires at once.
    await sse.write(': connected\n\n');
    const keepAlive = setInterval(() => void sse.write(': keep-alive\n\n').catch(() => {}), KEEP_ALIVE_MS);
    keepAlive.unref();
    try {
      while (!ended) {
        const next = queue.shift();
        if (next) {
          await sse.writeSSE({ event: next.event, data: next.raw ?? JSON.stringify(next.data), id: next.id });
        } else {
          await new Promise<void>((resolve) => (wake = resolve));
        }
      }
    } finally {
      clearInterval(keepAlive);
      unsubscribe();
    }
  });
}
