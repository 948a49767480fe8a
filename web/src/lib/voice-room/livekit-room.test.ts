import { EventEmitter } from 'node:events';
import { describe, expect, it } from 'vitest';
import { createVoiceRoom } from './create-room';
import { agentStateOf, LiveKitRoom, type LiveKitRoomDeps } from './livekit-room';
import { hasWebRtc, type VoiceRoomEvents } from './voice-room';

type Library = Awaited<ReturnType<NonNullable<LiveKitRoomDeps['load']>>>;

const RoomEvent = {
  ConnectionStateChanged: 'connectionStateChanged',
  ParticipantConnected: 'participantConnected',
  ParticipantAttributesChanged: 'participantAttributesChanged',
  ParticipantDisconnected: 'participantDisconnected',
  ActiveSpeakersChanged: 'activeSpeakersChanged',
  DataReceived: 'dataReceived',
  TrackSubscribed: 'trackSubscribed',
  TrackUnsubscribed: 'trackUnsubscribed',
};

/** The library's room as far as the adapter uses it. */
class FakeRoom extends EventEmitter {
  static made: FakeRoom[] = [];
  readonly joins: [string, string][] = [];
  readonly sent: [string, unknown][] = [];
  readonly switched: [string, string][] = [];
  microphone: boolean | null = null;
  disconnected = false;
  readonly localParticipant = {
    isAgent: false,
    audioTrackPublications: new Map<string, { track: object }>(),
    setMicrophoneEnabled: (on: boolean) => {
      this.microphone = on;
      return Promise.resolve();
    },
    unpublishTrack: () => {
      this.microphone = null;
      return Promise.resolve();
    },
    publishData: (bytes: Uint8Array, options: unknown) => {
      this.sent.push([new TextDecoder().decode(bytes), options]);
      return Promise.resolve();
    },
  };
  constructor() {
    super();
    FakeRoom.made.push(this);
  }
  connect(url: string, token: string) {
    this.joins.push([url, token]);
    this.emit(RoomEvent.ConnectionStateChanged, 'connected');
    return Promise.resolve();
  }
  disconnect() {
    this.disconnected = true;
    return Promise.resolve();
  }
  switchActiveDevice(kind: string, id: string) {
    this.switched.push([kind, id]);
    return Promise.resolve(id !== 'gone');
  }
}

const library = { Room: FakeRoom, RoomEvent, Track: { Kind: { Audio: 'audio' } } } as unknown as Library;

function audioTrack() {
  const element = document.createElement('audio');
  return {
    kind: 'audio',
    attach: () => element,
    detach: () => [element],
    element,
  };
}

describe('the voice service room', () => {
  it('fails at once without WebRTC, before loading the library', async () => {
    let loaded = false;
    const room = new LiveKitRoom({
      webRtc: () => false,
      load: () => {
        loaded = true;
        return Promise.resolve(library);
      },
    });
    await expect(room.connect('wss://voice.example', 't')).rejects.toThrow('no WebRTC');
    expect(loaded).toBe(false);
  });

  it('passes the room on in the port’s terms', async () => {
    FakeRoom.made = [];
    const container = document.createElement('div');
    const room = new LiveKitRoom({
      webRtc: () => true,
      load: () => Promise.resolve(library),
      container: () => container,
    });
    const seen: [keyof VoiceRoomEvents, unknown][] = [];
    for (const kind of ['connectionState', 'agentState', 'activeSpeakers', 'data'] as const) {
      room.on(kind, (value) => seen.push([kind, value]));
    }
    await expect(room.publishData('early')).rejects.toThrow('Room not connected');
    await room.connect('wss://voice.example', 'tok');
    const inner = FakeRoom.made[0]!;
    expect(inner.joins).toEqual([['wss://voice.example', 'tok']]);

    const agent = { isAgent: true, attributes: { 'lk.agent.state': 'thinking' } };
    inner.emit(RoomEvent.ParticipantConnected, agent);
    inner.emit(RoomEvent.ParticipantAttributesChanged, {}, { ...agent, attributes: { 'lk.agent.state': 'idle' } });
    inner.emit(
      RoomEvent.ParticipantAttributesChanged,
      {},
      { isAgent: false, attributes: { 'lk.agent.state': 'speaking' } },
    );
    inner.emit(RoomEvent.ActiveSpeakersChanged, [inner.localParticipant, agent]);
    inner.emit(RoomEvent.ActiveSpeakersChanged, [agent]);
    inner.emit(RoomEvent.DataReceived, new TextEncoder().encode('{"event":"swap_ready"}'));
    const track = audioTrack();
    inner.emit(RoomEvent.TrackSubscribed, track);
    inner.emit(RoomEvent.TrackSubscribed, { kind: 'video', attach: () => document.createElement('video') });
    expect(room.remoteAudioElements()).toEqual([track.element]);
    expect(container.contains(track.element)).toBe(true);
    inner.emit(RoomEvent.ParticipantDisconnected, agent);
    inner.emit(RoomEvent.ConnectionStateChanged, 'signalReconnecting');

    await room.publishData('wake');
    await room.setMicrophoneEnabled(true);
    await room.switchDevice('audioinput', 'mic-2');
    await expect(room.switchDevice('audiooutput', 'gone')).rejects.toThrow('could not be used');
    inner.emit(RoomEvent.TrackUnsubscribed, track);
    expect(room.remoteAudioElements()).toEqual([]);
    expect(container.contains(track.element)).toBe(false);

    expect(seen).toEqual([
      ['connectionState', 'connected'],
      ['agentState', 'thinking'],
      ['agentState', 'listening'],
      ['activeSpeakers', { user: true, agent: true }],
      ['activeSpeakers', { user: false, agent: true }],
      ['data', '{"event":"swap_ready"}'],
      ['agentState', 'disconnected'],
      ['connectionState', 'reconnecting'],
    ]);
    expect(inner.sent).toEqual([['wake', { reliable: true }]]);
    expect(inner.microphone).toBe(true);
    expect(inner.switched).toEqual([
      ['audioinput', 'mic-2'],
      ['audiooutput', 'gone'],
    ]);

    await room.disconnect();
    expect(inner.disconnected).toBe(true);
    inner.emit(RoomEvent.DataReceived, new TextEncoder().encode('after'));
    expect(seen.at(-1)).toEqual(['connectionState', 'reconnecting']);
  });

  it.each([
    ['idle', 'listening'],
    ['listening', 'listening'],
    ['initializing', 'initializing'],
    ['thinking', 'thinking'],
    ['speaking', 'speaking'],
    ['waving', null],
    [undefined, null],
  ])('reads the agent state %s as %s', (value, expected) => {
    expect(agentStateOf(value)).toBe(expected);
  });
});

describe('the room without WebRTC', () => {
  it('refuses to connect at once, and refuses to publish while not connected', async () => {
    expect(hasWebRtc()).toBe(false);
    const room = createVoiceRoom();
    await expect(room.connect('wss://rooms.test', 'token')).rejects.toThrow('RTCPeerConnection is missing');
    await expect(room.publishMicrophone()).rejects.toThrow('Room not connected');
    await expect(room.setMicrophoneEnabled(false)).rejects.toThrow('Room not connected');
    await expect(room.publishData('hi')).rejects.toThrow('Room not connected');
    await expect(room.disconnect()).resolves.toBeUndefined();
    expect(room.remoteAudioElements()).toEqual([]);
  });

  it('tells whether a page can make a peer connection', () => {
    expect(hasWebRtc({ RTCPeerConnection: function RTCPeerConnection() {} })).toBe(true);
    expect(hasWebRtc({})).toBe(false);
  });
});
