// The room the voice session joins, chosen by the address the token answer
// names: the cloud stand-in's room, or the voice service through its client
// library. Without WebRTC (the desktop web view) the service's room fails at
// once, so waking ends as any failed connect does.
import { createLivekitRoom } from './livekit-room';
import { ROOM_EVENT_KINDS, RoomEvents } from './room-events';
import { StandinRoom } from './standin-room';
import { isStandinRoomAddress } from './standin-wire';
import { hasWebRtc, type AudioDeviceKind, type VoiceRoom, type VoiceRoomEvents } from './voice-room';

const NO_LISTENERS = () => () => undefined;

/** A room that cannot join: every call fails, no event ever comes. */
export function unavailableRoom(why: string): VoiceRoom {
  const refuse = () => Promise.reject(new Error(why));
  return {
    connect: refuse,
    disconnect: () => Promise.resolve(),
    publishMicrophone: refuse,
    unpublishMicrophone: () => Promise.resolve(),
    setMicrophoneEnabled: refuse,
    publishData: () => Promise.reject(new Error('Room not connected')),
    switchDevice: refuse,
    remoteAudioElements: () => [],
    on: NO_LISTENERS,
  };
}

const NOT_CONNECTED = unavailableRoom('Room not connected');

export interface RoomMakers {
  readonly standin: () => VoiceRoom;
  /** The voice service's room; asked only where the page has WebRTC. */
  readonly service: () => VoiceRoom;
  readonly webRtc?: () => boolean;
}

/** Picks the room on connect, by the address, and passes its events on. */
export class RoutedRoom implements VoiceRoom {
  private readonly events = new RoomEvents();
  private inner: VoiceRoom = NOT_CONNECTED;
  private detach: (() => void)[] = [];

  constructor(private readonly makers: RoomMakers) {}

  connect(url: string, token: string): Promise<void> {
    this.leave();
    const { standin, service, webRtc = hasWebRtc } = this.makers;
    this.inner = isStandinRoomAddress(url)
      ? standin()
      : webRtc()
        ? service()
        : unavailableRoom('This web view has no WebRTC (RTCPeerConnection is missing).');
    const inner = this.inner;
    this.detach = ROOM_EVENT_KINDS.map((kind) =>
      inner.on(kind, (value: VoiceRoomEvents[typeof kind]) => this.events.emit(kind, value)),
    );
    return inner.connect(url, token).catch((error: unknown) => {
      // A room that did not join is no room: later calls say so.
      if (this.inner === inner) this.leave();
      throw error;
    });
  }
  disconnect(): Promise<void> {
    const leaving = this.inner;
    return leaving.disconnect();
  }
  publishMicrophone(): Promise<void> {
    return this.inner.publishMicrophone();
  }
  unpublishMicrophone(): Promise<void> {
    return this.inner.unpublishMicrophone();
  }
  setMicrophoneEnabled(on: boolean): Promise<void> {
    return this.inner.setMicrophoneEnabled(on);
  }
  publishData(text: string): Promise<void> {
    return this.inner.publishData(text);
  }
  switchDevice(kind: AudioDeviceKind, deviceId: string): Promise<void> {
    return this.inner.switchDevice(kind, deviceId);
  }
  remoteAudioElements(): readonly HTMLMediaElement[] {
    return this.inner.remoteAudioElements();
  }
  on<K extends keyof VoiceRoomEvents>(event: K, listener: (value: VoiceRoomEvents[K]) => void): () => void {
    return this.events.on(event, listener);
  }

  private leave(): void {
    for (const off of this.detach) off();
    this.detach = [];
    void this.inner.disconnect().catch(() => undefined);
    this.inner = NOT_CONNECTED;
  }
}

export function createVoiceRoom(): VoiceRoom {
  return new RoutedRoom({
    standin: () => new StandinRoom(),
    service: () => createLivekitRoom(),
  });
}
