// A room that does what the test says: connects or fails, records what the page
// sends, and raises the events the test emits.
import { RoomEvents } from './room-events';
import type { AudioDeviceKind, VoiceRoom, VoiceRoomEvents } from './voice-room';

export class ScriptedRoom implements VoiceRoom {
  /** Set to make the next connects fail with this error. */
  connectError: Error | null = null;
  readonly sent: string[] = [];
  readonly connects: { url: string; token: string }[] = [];
  readonly devices: { kind: AudioDeviceKind; deviceId: string }[] = [];
  microphone: 'off' | 'on' | 'unpublished' = 'unpublished';
  connected = false;
  elements: HTMLMediaElement[] = [];
  private readonly events = new RoomEvents();

  connect(url: string, token: string): Promise<void> {
    this.connects.push({ url, token });
    if (this.connectError) return Promise.reject(this.connectError);
    this.connected = true;
    this.emit('connectionState', 'connected');
    return Promise.resolve();
  }
  disconnect(): Promise<void> {
    if (this.connected) {
      this.connected = false;
      this.emit('connectionState', 'disconnected');
    }
    return Promise.resolve();
  }
  publishMicrophone(): Promise<void> {
    this.microphone = 'on';
    return Promise.resolve();
  }
  unpublishMicrophone(): Promise<void> {
    this.microphone = 'unpublished';
    return Promise.resolve();
  }
  setMicrophoneEnabled(on: boolean): Promise<void> {
    this.microphone = on ? 'on' : 'off';
    return Promise.resolve();
  }
  publishData(text: string): Promise<void> {
    if (!this.connected) return Promise.reject(new Error('Room not connected'));
    this.sent.push(text);
    return Promise.resolve();
  }
  switchDevice(kind: AudioDeviceKind, deviceId: string): Promise<void> {
    this.devices.push({ kind, deviceId });
    return Promise.resolve();
  }
  remoteAudioElements(): readonly HTMLMediaElement[] {
    return this.elements;
  }
  on<K extends keyof VoiceRoomEvents>(event: K, listener: (value: VoiceRoomEvents[K]) => void): () => void {
    return this.events.on(event, listener);
  }
  /** Raises `event` as the room would; a drop is `emit('connectionState', 'disconnected')`. */
  emit<K extends keyof VoiceRoomEvents>(event: K, value: VoiceRoomEvents[K]): void {
    if (event === 'connectionState') this.connected = value === 'connected';
    this.events.emit(event, value);
  }
}
