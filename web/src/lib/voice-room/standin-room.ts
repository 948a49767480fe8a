// The room of the cloud stand-in: joined with the granted token over a server-
// sent event stream, spoken to with POSTs. It carries data messages, the
// agent's states and who speaks; no sound goes either way.
import type { EventSourceLike } from '../cloud/managed-event-source';
import { RoomEvents } from './room-events';
import type { StandinSend } from './standin-wire';
import type {
  ActiveSpeakers,
  AudioDeviceKind,
  RoomAgentState,
  RoomConnectionState,
  VoiceRoom,
  VoiceRoomEvents,
} from './voice-room';

export interface StandinRoomDeps {
  readonly openEvents?: (address: string) => EventSourceLike;
  readonly post?: (address: string, token: string, body: StandinSend) => Promise<void>;
}

const AGENT_STATES: readonly RoomAgentState[] = [
  'initializing',
  'connecting',
  'listening',
  'thinking',
  'speaking',
  'disconnected',
];

async function postJson(address: string, token: string, body: StandinSend): Promise<void> {
  const answer = await fetch(address, {
    method: 'POST',
    headers: { Authorization: `Bearer ${token}`, 'Content-Type': 'application/json' },
    body: JSON.stringify(body),
  });
  if (!answer.ok) throw new Error(`The stand-in voice room answered ${answer.status}.`);
}

function fields(event: MessageEvent): Record<string, unknown> {
  try {
    const value: unknown = JSON.parse(String(event.data));
    return typeof value === 'object' && value !== null ? (value as Record<string, unknown>) : {};
  } catch {
    return {};
  }
}

export class StandinRoom implements VoiceRoom {
  private readonly events = new RoomEvents();
  private source: EventSourceLike | null = null;
  private address = '';
  private token = '';
  private state: RoomConnectionState = 'disconnected';

  constructor(private readonly deps: StandinRoomDeps = {}) {}

  connect(url: string, token: string): Promise<void> {
    this.leave();
    this.address = url.replace(/\/+$/, '');
    this.token = token;
    this.setState('connecting');
    const open = this.deps.openEvents ?? ((address: string) => new EventSource(address));
    return new Promise((resolve, reject) => {
      const source = open(`${this.address}/events?access_token=${encodeURIComponent(token)}`);
      this.source = source;
      let joined = false;
      const mine = (then: (event: MessageEvent) => void) => (event: MessageEvent) => {
        if (this.source === source) then(event);
      };
      source.addEventListener(
        'joined',
        mine(() => {
          joined = true;
          this.setState('connected');
          resolve();
        }),
      );
      source.addEventListener(
        'data',
        mine((event) => {
          const text = fields(event).text;
          if (typeof text === 'string') this.events.emit('data', text);
        }),
      );
      source.addEventListener(
        'agent_state',
        mine((event) => {
          const state = fields(event).state as RoomAgentState;
          if (AGENT_STATES.includes(state)) this.events.emit('agentState', state);
        }),
      );
      source.addEventListener(
        'speakers',
        mine((event) => {
          const { user, agent } = fields(event);
          const speakers: ActiveSpeakers = { user: user === true, agent: agent === true };
          this.events.emit('activeSpeakers', speakers);
        }),
      );
      // An event source would try again by itself; a room the page fell out of stays left.
      source.onerror = () => {
        if (this.source !== source) return;
        this.leave();
        if (!joined) reject(new Error('The voice room refused the join.'));
      };
    });
  }

  disconnect(): Promise<void> {
    this.leave();
    return Promise.resolve();
  }

  publishMicrophone(): Promise<void> {
    return this.send({ microphone: 'on' });
  }
  unpublishMicrophone(): Promise<void> {
    return this.send({ microphone: 'unpublished' });
  }
  setMicrophoneEnabled(on: boolean): Promise<void> {
    return this.send({ microphone: on ? 'on' : 'off' });
  }
  publishData(text: string): Promise<void> {
    return this.send({ text });
  }
  /** Nothing plays or listens here, so any device will do. */
  switchDevice(_kind: AudioDeviceKind, _deviceId: string): Promise<void> {
    return Promise.resolve();
  }
  remoteAudioElements(): readonly HTMLMediaElement[] {
    return [];
  }
  on<K extends keyof VoiceRoomEvents>(event: K, listener: (value: VoiceRoomEvents[K]) => void): () => void {
    return this.events.on(event, listener);
  }

  private send(body: StandinSend): Promise<void> {
    if (this.state !== 'connected') return Promise.reject(new Error('Room not connected'));
    return (this.deps.post ?? postJson)(`${this.address}/send`, this.token, body);
  }

  private leave(): void {
    this.source?.close();
    this.source = null;
    this.setState('disconnected');
  }

  private setState(state: RoomConnectionState): void {
    if (state === this.state) return;
    this.state = state;
    this.events.emit('connectionState', state);
  }
}
