// The listeners of a room's events, for the rooms that raise them themselves.
import type { VoiceRoomEvents } from './voice-room';

type Listener = (value: never) => void;

export const ROOM_EVENT_KINDS: readonly (keyof VoiceRoomEvents)[] = [
  'connectionState',
  'agentState',
  'activeSpeakers',
  'data',
];

export class RoomEvents {
  private readonly listeners = new Map<keyof VoiceRoomEvents, Set<Listener>>();

  on<K extends keyof VoiceRoomEvents>(event: K, listener: (value: VoiceRoomEvents[K]) => void): () => void {
    const set = this.listeners.get(event) ?? new Set<Listener>();
    this.listeners.set(event, set);
    set.add(listener as Listener);
    return () => set.delete(listener as Listener);
  }

  emit<K extends keyof VoiceRoomEvents>(event: K, value: VoiceRoomEvents[K]): void {
    for (const listener of [...(this.listeners.get(event) ?? [])]) (listener as (v: VoiceRoomEvents[K]) => void)(value);
  }
}
