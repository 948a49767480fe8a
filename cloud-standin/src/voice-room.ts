// The stand-in's voice room. The token answer points the page here; the page
// joins with that token, reads the room as server-sent events and sends with
// POSTs. The stand-in agent answers a swap request as the cloud's voice agent
// would (started, then ready); tests drive everything else through the control
// interface: the agent's words and states, who speaks, dropped and refused joins.
import { randomUUID } from 'node:crypto';
import type { Context } from 'hono';
import type { StandinMicrophone } from '../../web/src/lib/voice-room/standin-wire';
import { isRecord, refuse } from './http';
import { serveHubStream, type StreamHub } from './stream-hub';

export { STANDIN_ROOM_PATH } from '../../web/src/lib/voice-room/standin-wire';

const MICROPHONES: readonly StandinMicrophone[] = ['on', 'off', 'unpublished'];
const AGENT_STATES = ['initializing', 'connecting', 'listening', 'thinking', 'speaking', 'disconnected'];

export interface VoiceRoomRecord {
  readonly room: string;
  readonly tenantId: string;
  /** The data messages the page sent, as text, in order. */
  readonly sent: string[];
  microphone: StandinMicrophone;
}

/** What a test asks the room's agent to do (control body). */
export interface RoomScript {
  readonly room?: string;
  readonly data?: string;
  readonly agentState?: string;
  readonly speakers?: { readonly user: boolean; readonly agent: boolean };
  readonly drop?: boolean;
}

const keyOf = (token: string) => `voice-room|${token}`;

export class VoiceRoomBook {
  /** By token; a token stays valid until the stand-in is reset. */
  private readonly rooms = new Map<string, VoiceRoomRecord>();
  /** Set by the control interface: how many joins to refuse next. */
  refuseJoins = 0;

  constructor(private readonly hub: StreamHub) {}

  grant(room: string, tenantId: string): string {
    const token = `standin-voice-${randomUUID()}`;
    this.rooms.set(token, { room, tenantId, sent: [], microphone: 'unpublished' });
    return token;
  }

  /** The room stream for the holder of `token`: `joined` first, then whatever the agent says. */
  join(c: Context, token: string | undefined): Response {
    const record = token ? this.rooms.get(token) : undefined;
    if (!token || !record) return refuse(401, 'This token opens no room.');
    if (this.refuseJoins > 0) {
      this.refuseJoins -= 1;
      return refuse(503, 'The voice room is not available right now.');
    }
    const key = keyOf(token);
    // One page per token: a second join replaces the first.
    this.hub.drop((k) => k === key);
    return serveHubStream(c, this.hub, key, { event: 'joined', data: { room: record.room }, id: '0' });
  }

  /** A POST from the page in the room: {text} or {microphone}. */
  receive(token: string | undefined, body: unknown): void {
    const record = token ? this.rooms.get(token) : undefined;
    if (!token || !record) refuse(401, 'This token opens no room.');
    if (!this.joined(token)) refuse(409, 'Join the room first.');
    if (isRecord(body) && typeof body.text === 'string') {
      record.sent.push(body.text);
      this.answer(token, body.text);
    } else if (isRecord(body) && MICROPHONES.includes(body.microphone as StandinMicrophone)) {
      record.microphone = body.microphone as StandinMicrophone;
    } else {
      refuse(400, 'Send {text} or {microphone: "on" | "off" | "unpublished"}.');
    }
  }

  /** The agent's side of a swap: it starts and is ready at once. */
  private answer(token: string, text: string): void {
    let message: unknown;
    try {
      message = JSON.parse(text);
    } catch {
      return;
    }
    if (!isRecord(message) || message.action !== 'swap' || typeof message.helper_id !== 'string') return;
    const key = keyOf(token);
    this.hub.publish(key, 'data', { text: JSON.stringify({ event: 'swap_started', helper_id: message.helper_id }) });
    this.hub.publish(key, 'data', { text: JSON.stringify({ event: 'swap_ready', helper_id: message.helper_id }) });
  }

  /** Runs a test's script in the joined rooms of `tenantId` (only the one named, when named); answers how many. */
  play(tenantId: string, script: RoomScript): number {
    if (script.agentState !== undefined && !AGENT_STATES.includes(script.agentState)) {
      refuse(400, `The agent state is one of ${AGENT_STATES.join(', ')}.`);
    }
    let reached = 0;
    for (const [token, record] of this.rooms) {
      if (!this.joined(token) || record.tenantId !== tenantId) continue;
      if (script.room !== undefined && record.room !== script.room) continue;
      const key = keyOf(token);
      if (script.agentState !== undefined) this.hub.publish(key, 'agent_state', { state: script.agentState });
      if (script.speakers !== undefined) this.hub.publish(key, 'speakers', script.speakers);
      if (script.data !== undefined) this.hub.publish(key, 'data', { text: script.data });
      if (script.drop) this.hub.drop((k) => k === key);
      reached += 1;
    }
    return reached;
  }

  /** The rooms of a tenant as a test reads them (no tokens). */
  list(tenantId: string) {
    return [...this.rooms]
      .filter(([, record]) => record.tenantId === tenantId)
      .map(([token, { room, sent, microphone }]) => ({
        room,
        joined: this.joined(token),
        sent: [...sent],
        microphone,
      }));
  }

  /** Whether a page is in the room now. */
  private joined(token: string): boolean {
    return this.hub.count(keyOf(token)) > 0;
  }

  clear(): void {
    this.rooms.clear();
    this.refuseJoins = 0;
  }
}

/** Reads a control body into a room script. */
export function roomScript(fields: Record<string, unknown>): RoomScript {
  const { room, data, agent_state: agentState, speakers, drop } = fields;
  if (room !== undefined && typeof room !== 'string') refuse(400, 'The room is a name.');
  if (data !== undefined && typeof data !== 'string') refuse(400, 'The data is the message text.');
  if (agentState !== undefined && typeof agentState !== 'string') refuse(400, 'The agent state is a name.');
  if (
    speakers !== undefined &&
    !(isRecord(speakers) && typeof speakers.user === 'boolean' && typeof speakers.agent === 'boolean')
  ) {
    refuse(400, 'The speakers are {user, agent}, both true or false.');
  }
  if (drop !== undefined && typeof drop !== 'boolean') refuse(400, 'Drop is true or false.');
  return {
    ...(room === undefined ? {} : { room }),
    ...(data === undefined ? {} : { data }),
    ...(agentState === undefined ? {} : { agentState }),
    ...(speakers === undefined ? {} : { speakers: speakers as RoomScript['speakers'] & object }),
    ...(drop === undefined ? {} : { drop }),
  };
}
