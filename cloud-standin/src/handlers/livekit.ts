// The voice room's cloud calls. A token opens the stand-in's own voice room
// (src/voice-room.ts): the answer's address points at it.
import { objectBody, ok, refuse } from '../http';
import { STANDIN_ROOM_PATH } from '../voice-room';
import { callerOf, type CallContext, type HandlerTable } from './types';

const text = (value: unknown) => (typeof value === 'string' ? value : '');

function token(call: CallContext) {
  const { tenant } = callerOf(call);
  const body = objectBody(call.body);
  const asked = text(body.room);
  call.standin.voiceRooms += 1;
  const room = asked || `test-${call.standin.voiceRooms}`;
  const token = call.standin.voice.grant(room, tenant.id);
  return ok({ token, url: `${new URL(call.hono.req.url).origin}${STANDIN_ROOM_PATH}`, room });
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
