// The voice room's cloud calls. No room service answers here: a token names a
// room and points at the stand-in, so a page that connects fails to join, as it
// would with the voice service down.
import { objectBody, ok, refuse } from '../http';
import { callerOf, type CallContext, type HandlerTable } from './types';

const text = (value: unknown) => (typeof value === 'string' ? value : '');

function token(call: CallContext) {
  callerOf(call);
  const body = objectBody(call.body);
  const asked = text(body.room);
  call.standin.voiceRooms += 1;
  const room = asked || `test-${call.standin.voiceRooms}`;
  const origin = new URL(call.hono.req.url).origin.replace(/^http/, 'ws');
  return ok({ token: `standin-voice-${call.standin.voiceRooms}`, url: `${origin}/voice`, room });
}

function swap(call: CallContext) {
  callerOf(call);
  const body = objectBody(call.body);
  if (!text(body.helper_id) || !text(body.room)) refuse(400, 'helper_id and room are needed.');
  return ok({ ok: true, reason: null });
}

function wake(call: CallContext) {
  callerOf(call);
  const body = objectBody(call.body);
  if (body.action !== 'wake' && body.action !== 'sleep') refuse(400, 'action is "wake" or "sleep".');
  if (!text(body.room)) refuse(400, 'room is needed.');
  return ok({ ok: true });
}

export const livekitHandlers: HandlerTable = {
  'livekit.token': { handle: token },
  'livekit.swap': { handle: swap },
  'livekit.wake': { handle: wake },
};
