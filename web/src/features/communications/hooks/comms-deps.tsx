// What the communications view reaches outside the page's own code: the voice
// client, the test room, the tenant stream, audio playback, timers and session
// storage. Tests hand in fakes through the provider.
import { createContext, useContext, type ReactNode } from 'react';
import { api } from '../../../lib/cloud/api';
import { cloudClient } from '../../../lib/cloud/cloud-client';
import { systemClock, type Clock } from '../../../lib/clock';
import { pageSessionStorage, type KeyValueStorage } from '../../../lib/page/page-storage';
import { createVoiceRoom } from '../../../lib/voice-room/create-room';
import type { VoiceRoomFactory } from '../../../lib/voice-room/voice-room';
import { createTwilioDevice } from './twilio-device';
import type { VoiceDeviceFactory } from './voice-device';

/** Opens a stream on the tenant's events with these listeners; closing it ends the connection. */
export type TenantEventsOpener = (listeners: Record<string, (event: MessageEvent) => void>) => { close(): void };

/** A clip being played: `ended` settles when it stops playing, by itself or by `stop`. */
export interface PlayingClip {
  readonly ended: Promise<void>;
  stop(): void;
}

export type ClipPlayer = (mp3Base64: string) => PlayingClip;

export interface CommsDeps {
  readonly createDevice: VoiceDeviceFactory;
  readonly createRoom: VoiceRoomFactory;
  readonly openEvents: TenantEventsOpener;
  readonly playClip: ClipPlayer;
  readonly clock: Clock;
  readonly session: KeyValueStorage;
  readonly warn: (message: string, detail: string) => void;
}

const playMp3: ClipPlayer = (mp3Base64) => {
  const audio = new Audio(`data:audio/mpeg;base64,${mp3Base64}`);
  let finish = () => undefined as void;
  const ended = new Promise<void>((resolve) => (finish = resolve));
  audio.onended = () => finish();
  audio.onerror = () => finish();
  audio.play().catch(() => finish());
  return {
    ended,
    stop: () => {
      audio.pause();
      finish();
    },
  };
};

export const defaultCommsDeps: CommsDeps = {
  createDevice: createTwilioDevice,
  createRoom: createVoiceRoom,
  openEvents: (listeners) =>
    cloudClient.createManagedEventSource(() => api.conversations.tenantStreamUrl(), { listeners }),
  playClip: playMp3,
  clock: systemClock,
  session: pageSessionStorage,
  warn: (message, detail) => console.warn(message, detail),
};

const CommsDepsContext = createContext<CommsDeps>(defaultCommsDeps);

export function CommsDepsProvider({ deps, children }: { readonly deps: CommsDeps; readonly children: ReactNode }) {
  return <CommsDepsContext value={deps}>{children}</CommsDepsContext>;
}

export const useCommsDeps = () => useContext(CommsDepsContext);
