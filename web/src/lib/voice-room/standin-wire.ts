// What the page and the cloud stand-in's voice room say to each other. The page
// reads the room as server-sent events and sends with plain POSTs, both to the
// address the token answer names (the host's web view has no WebRTC, and the
// cloud's http origin is one it may already reach).

/** A room address ending in this path is the stand-in's room, not the voice service. */
export const STANDIN_ROOM_PATH = '/standin-voice-room';

/** Events of the room stream: `joined` {room}, `data` {text}, `agent_state` {state}, `speakers` {user, agent}. */
export type StandinRoomEvent = 'joined' | 'data' | 'agent_state' | 'speakers';

export type StandinMicrophone = 'on' | 'off' | 'unpublished';

/** A POST to `<address>/send`, with the room token as the bearer: one data message or the microphone's state. */
export type StandinSend = { readonly text: string } | { readonly microphone: StandinMicrophone };

export function isStandinRoomAddress(url: string): boolean {
  try {
    return new URL(url).pathname.replace(/\/+$/, '') === STANDIN_ROOM_PATH;
  } catch {
    return false;
  }
}
