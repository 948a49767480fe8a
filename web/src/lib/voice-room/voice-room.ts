// The room a voice conversation runs in, as the interface needs it. The adapter
// over the voice service's client library is the one place that library is
// used; tests run against the scripted room instead.

export type RoomConnectionState = 'connecting' | 'connected' | 'reconnecting' | 'disconnected';

/** What the voice agent in the room says it is doing. */
export type RoomAgentState = 'initializing' | 'connecting' | 'listening' | 'thinking' | 'speaking' | 'disconnected';

export type AudioDeviceKind = 'audioinput' | 'audiooutput';

/** Who speaks right now: the user on this page, the agent, or both. */
export interface ActiveSpeakers {
  readonly user: boolean;
  readonly agent: boolean;
}

export interface VoiceRoomEvents {
  connectionState: RoomConnectionState;
  agentState: RoomAgentState;
  activeSpeakers: ActiveSpeakers;
  /** A data message, decoded as UTF-8 text. */
  data: string;
}

export interface VoiceRoom {
  /** Fails at once when the page cannot make a peer connection. */
  connect(url: string, token: string): Promise<void>;
  disconnect(): Promise<void>;
  publishMicrophone(): Promise<void>;
  unpublishMicrophone(): Promise<void>;
  setMicrophoneEnabled(on: boolean): Promise<void>;
  /** Sent reliably, as UTF-8 text. */
  publishData(text: string): Promise<void>;
  switchDevice(kind: AudioDeviceKind, deviceId: string): Promise<void>;
  /** The audio elements that play the other participants. */
  remoteAudioElements(): readonly HTMLMediaElement[];
  on<K extends keyof VoiceRoomEvents>(event: K, listener: (value: VoiceRoomEvents[K]) => void): () => void;
}

export type VoiceRoomFactory = () => VoiceRoom;

/** Whether the page can make a peer connection at all (the desktop web view cannot). */
export function hasWebRtc(scope: object = globalThis): boolean {
  return typeof (scope as { RTCPeerConnection?: unknown }).RTCPeerConnection === 'function';
}
