// The room port over the voice service's client library, the one place that
// library is used. It is loaded on the first connect, so a page that never
// joins a room never downloads it.
import {
  hasWebRtc,
  type AudioDeviceKind,
  type RoomAgentState,
  type RoomConnectionState,
  type VoiceRoom,
  type VoiceRoomEvents,
} from './voice-room';

type Library = typeof import('livekit-client');
type LibraryRoom = InstanceType<Library['Room']>;
type Listener = (value: never) => void;

// The attribute the voice agent sets on itself to say what it is doing.
const AGENT_STATE_ATTRIBUTE = 'lk.agent.state';
const AGENT_STATES: ReadonlySet<string> = new Set([
  'initializing',
  'connecting',
  'listening',
  'thinking',
  'speaking',
  'disconnected',
]);

const notConnected = () => Promise.reject(new Error('Room not connected'));

export function createLivekitRoom(): VoiceRoom {
  const listeners = new Map<keyof VoiceRoomEvents, Set<Listener>>();
  const elements: HTMLMediaElement[] = [];
  let room: LibraryRoom | null = null;
  let library: Library | null = null;

  const emit = <K extends keyof VoiceRoomEvents>(event: K, value: VoiceRoomEvents[K]) => {
    for (const listener of [...(listeners.get(event) ?? [])]) (listener as (v: VoiceRoomEvents[K]) => void)(value);
  };

  const dropElements = () => {
    for (const element of elements.splice(0)) element.remove();
  };

  const wire = (lk: Library, joined: LibraryRoom) => {
    const { RoomEvent, Track } = lk;
    joined.on(RoomEvent.ConnectionStateChanged, (state) => emit('connectionState', state as RoomConnectionState));
    joined.on(RoomEvent.TrackSubscribed, (track) => {
      if (track.kind !== Track.Kind.Audio) return;
      const element = track.attach();
      element.hidden = true;
      document.body.appendChild(element);
      elements.push(element);
    });
    joined.on(RoomEvent.TrackUnsubscribed, (track) => {
      for (const element of track.detach()) {
        element.remove();
        const at = elements.indexOf(element);
        if (at >= 0) elements.splice(at, 1);
      }
    });
    joined.on(RoomEvent.ActiveSpeakersChanged, (speakers) =>
      emit('activeSpeakers', {
        user: speakers.some((participant) => participant.isLocal),
        agent: speakers.some((participant) => !participant.isLocal),
      }),
    );
    joined.on(RoomEvent.DataReceived, (payload) => emit('data', new TextDecoder().decode(payload)));
    joined.on(RoomEvent.ParticipantAttributesChanged, (_changed, participant) => {
      const state = participant.attributes[AGENT_STATE_ATTRIBUTE];
      if (!participant.isLocal && state && AGENT_STATES.has(state)) emit('agentState', state as RoomAgentState);
    });
    joined.on(RoomEvent.Disconnected, dropElements);
  };

  return {
    async connect(url, token) {
      if (!hasWebRtc()) throw new Error('This web view has no WebRTC (RTCPeerConnection is missing).');
      library ??= await import('livekit-client');
      const joined = new library.Room();
      wire(library, joined);
      room = joined;
      await joined.connect(url, token);
    },
    async disconnect() {
      const current = room;
      room = null;
      dropElements();
      await current?.disconnect();
    },
    async publishMicrophone() {
      if (!room) return notConnected();
      await room.localParticipant.setMicrophoneEnabled(true);
    },
    async unpublishMicrophone() {
      if (!room || !library) return;
      const publication = room.localParticipant.getTrackPublication(library.Track.Source.Microphone);
      if (publication?.track) await room.localParticipant.unpublishTrack(publication.track);
    },
    async setMicrophoneEnabled(on) {
      if (!room) return notConnected();
      await room.localParticipant.setMicrophoneEnabled(on);
    },
    async publishData(text) {
      if (!room) return notConnected();
      await room.localParticipant.publishData(new TextEncoder().encode(text), { reliable: true });
    },
    async switchDevice(kind: AudioDeviceKind, deviceId: string) {
      if (!room) return notConnected();
      await room.switchActiveDevice(kind, deviceId);
    },
    remoteAudioElements: () => elements,
    on(event, listener) {
      const set = listeners.get(event) ?? new Set<Listener>();
      listeners.set(event, set);
      set.add(listener as Listener);
      return () => set.delete(listener as Listener);
    },
  };
}
