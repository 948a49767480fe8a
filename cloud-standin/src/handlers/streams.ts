// Server-sent event streams: the tenant stream, one per conversation and one per
// terminal session. Events arrive through the hub (the control interface pushes
// them); a drop closes the stream so that the client reconnects.
import { streamSSE } from 'hono/streaming';
import { HttpError } from '../http';
import { streamKey } from '../state';
import type { StreamEvent } from '../stream-hub';
import { callerOf, type CallContext, type HandlerTable } from './types';

const KEEP_ALIVE_MS = 15_000;

function serve(call: CallContext, stream: string): Response {
  const { tenant } = callerOf(call);
  const key = streamKey(tenant.id, stream);
  return streamSSE(call.hono, async (sse) => {
    const queue: StreamEvent[] = [];
    let ended = false;
    let wake: (() => void) | undefined;
    const stir = () => {
      wake?.();
      wake = undefined;
    };
    const unsubscribe = call.standin.hub.subscribe(key, {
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

export const streamHandlers: HandlerTable = {
  'conversations.tenantStreamUrl': {
    handle: (call) => {
      // Set by the control interface, to show how a client rides out a refusing cloud.
      if (call.standin.refuseTenantStreams > 0) {
        call.standin.refuseTenantStreams -= 1;
        throw new HttpError(503, 'The event stream is not available right now; try again shortly.');
      }
      return serve(call, 'tenant');
    },
  },
  'conversations.streamUrl': {
    handle: (call) => serve(call, `conversation:${call.params.conversationId ?? ''}`),
  },
  'devTerminal.streamUrl': { handle: (call) => serve(call, `terminal:${call.params.sessionId ?? ''}`) },
};
