// The voice service's room, over its client library: the only place that
// library is used. It is loaded on the first connect, and only where the page
// can make a peer connection at all.
import type { Participant, RemoteTrack, Room } from 'livekit-client';
import { RoomEvents } from './room-events';
import {
  hasWebRtc,
  type AudioDeviceKind,
  type RoomAgentState,
  type RoomConnectionState,
  type VoiceRoom,
  type VoiceRoomEvents,
} from './voice-room';

type Library = typeof import('livekit-client');

export interface LiveKitRoomDeps {
  readonly load?: () => Promise<Library>;
  readonly webRtc?: () => boolean;
  /** Where the agent's audio elements are put. */
  readonly container?: () => HTMLElement;
}

const AGENT_STATE_ATTRIBUTE = 'lk.agent.state';

/** The agent's state attribute as the session reads it; an idle agent waits for the user. */
export function agentStateOf(value: string | undefined): RoomAgentState | null {
  switch (value) {
    case 'idle':
    case 'listening':
      return 'listening';
    case 'initializing':
    case 'thinking':
    case 'speaking':
      return value;
    default:
      return null;
  }
}

const CONNECTION_STATES: Readonly<Record<string, RoomConnectionState>> = {
  connecting: 'connecting',
  connected: 'connected',
  reconnecting: 'reconnecting',
  signalReconnecting: 'reconnecting',
  disconnected: 'disconnected',
};

export class LiveKitRoom implements VoiceRoom {
  private readonly events = new RoomEvents();
  private room: Room | null = null;
  private readonly elements = new Set<HTMLMediaElement>();

  constructor(private readonly deps: LiveKitRoomDeps = {}) {}

  async connect(url: string, token: string): Promise<void> {
    if (!(this.deps.webRtc ?? hasWebRtc)()) {
      throw new Error('This web view has no WebRTC (RTCPeerConnection is missing).');
    }
    const library = await (this.deps.load ?? (() => import('livekit-client')))();
    await this.disconnect();
    const room = new library.Room();
    this.room = room;
    this.listen(room, library);
    await room.connect(url, token, { autoSubscribe: true });
  }

  async disconnect(): Promise<void> {
    const room = this.room;
    this.room = null;
    for (const element of this.elements) element.remove();
    this.elements.clear();
    await room?.disconnect();
  }

  async publishMicrophone(): Promise<void> {
    await this.joined().localParticipant.setMicrophoneEnabled(true);
  }

  async unpublishMicrophone(): Promise<void> {
    const local = this.joined().localParticipant;
    for (const publication of [...local.audioTrackPublications.values()]) {
      if (publication.track) await local.unpublishTrack(publication.track);
    }
  }

  async setMicrophoneEnabled(on: boolean): Promise<void> {
    await this.joined().localParticipant.setMicrophoneEnabled(on);
  }

  async publishData(text: string): Promise<void> {
    await this.joined().localParticipant.publishData(new TextEncoder().encode(text), { reliable: true });
  }

  async switchDevice(kind: AudioDeviceKind, deviceId: string): Promise<void> {
    if (!(await this.joined().switchActiveDevice(kind, deviceId))) {
      throw new Error(`The ${kind} device ${deviceId} could not be used.`);
    }
  }

  remoteAudioElements(): readonly HTMLMediaElement[] {
    return [...this.elements];
  }

  on<K extends keyof VoiceRoomEvents>(event: K, listener: (value: VoiceRoomEvents[K]) => void): () => void {
    return this.events.on(event, listener);
  }

  private joined(): Room {
    if (!this.room) throw new Error('Room not connected');
    return this.room;
  }

  private listen(room: Room, { RoomEvent, Track }: Library): void {
    const mine =
      <A extends unknown[]>(then: (...args: A) => void) =>
      (...args: A) => {
        if (this.room === room) then(...args);
      };
    const agentState = (participant: Participant) => {
      if (!participant.isAgent) return;
      const state = agentStateOf(participant.attributes[AGENT_STATE_ATTRIBUTE]);
      if (state) this.events.emit('agentState', state);
    };
    room.on(
      RoomEvent.ConnectionStateChanged,
      mine((state: string) => this.events.emit('connectionState', CONNECTION_STATES[state] ?? 'disconnected')),
    );
    room.on(RoomEvent.ParticipantConnected, mine(agentState));
    room.on(
      RoomEvent.ParticipantAttributesChanged,
      mine((_changed: unknown, participant: Participant) => agentState(participant)),
    );
    room.on(
      RoomEvent.ParticipantDisconnected,
      mine((participant: Participant) => {
        if (participant.isAgent) this.events.emit('agentState', 'disconnected');
      }),
    );
    room.on(
      RoomEvent.ActiveSpeakersChanged,
      mine((speakers: Participant[]) =>
        this.events.emit('activeSpeakers', {
          user: speakers.some((speaker) => speaker === room.localParticipant),
          agent: speakers.some((speaker) => speaker !== room.localParticipant),
        }),
      ),
    );
    room.on(
      RoomEvent.DataReceived,
      mine((payload: Uint8Array) => this.events.emit('data', new TextDecoder().decode(payload))),
    );
    room.on(
      RoomEvent.TrackSubscribed,
      mine((track: RemoteTrack) => {
        if (track.kind !== Track.Kind.Audio) return;
        const element = track.attach();
        (this.deps.container?.() ?? document.body).appendChild(element);
        this.elements.add(element);
      }),
    );
    room.on(
      RoomEvent.TrackUnsubscribed,
      mine((track: RemoteTrack) => {
        for (const element of track.detach()) {
          element.remove();
          this.elements.delete(element);
        }
      }),
    );
  }
}

export function createLivekitRoom(deps: LiveKitRoomDeps = {}): VoiceRoom {
  return new LiveKitRoom(deps);
}
