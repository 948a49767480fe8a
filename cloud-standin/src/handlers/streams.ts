// Server-sent event streams: the tenant stream, one per conversation and one per
// terminal session. Events arrive through the hub (the control interface pushes
// them); a drop closes the stream so that the client reconnects.
import { HttpError } from '../http';
import { streamKey } from '../state';
import { serveHubStream } from '../stream-hub';
import { callerOf, type CallContext, type HandlerTable } from './types';

function serve(call: CallContext, stream: string): Response {
  const { tenant } = callerOf(call);
  return serveHubStream(call.hono, call.standin.hub, streamKey(tenant.id, stream));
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
