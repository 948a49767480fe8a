// Renders the communications view with fakes for everything outside the page:
// the voice device, a scripted room, tenant streams the test feeds, silent clips.
import { QueryClientProvider } from '@tanstack/react-query';
import { render } from '@testing-library/react';
import { queryClient } from '../../../lib/query-client';
import { ScriptedRoom } from '../../../lib/voice-room/scripted-room';
import { ManualClock, memoryStorage } from '../../../test/fakes';
import { CommsDepsProvider, type CommsDeps, type PlayingClip } from '../hooks/comms-deps';
import { FakeVoiceDevice, fakeDeviceFactory } from '../hooks/fake-voice-device';
import { CommunicationsView } from './communications-view';

export interface FakeStreams {
  /** Sends the data text to every open stream listening to `type`. */
  emit(type: string, data: string): void;
  open: number;
}

export interface FakeClip extends PlayingClip {
  readonly audio: string;
  stopped: boolean;
  finish(): void;
}

export function commsFakes(initialSession: Record<string, string> = {}) {
  const device = new FakeVoiceDevice();
  const createDevice = fakeDeviceFactory(device);
  const rooms: ScriptedRoom[] = [];
  /** Set to make the rooms made from now on fail to connect. */
  const roomFailure: { error: Error | null } = { error: null };
  const clock = new ManualClock();
  const session = memoryStorage(initialSession);
  const clips: FakeClip[] = [];
  const warnings: string[][] = [];
  const listening = new Set<Record<string, (event: MessageEvent) => void>>();
  const streams: FakeStreams = {
    emit(type, data) {
      for (const listeners of listening) listeners[type]?.(new MessageEvent(type, { data }));
    },
    open: 0,
  };
  const deps: CommsDeps = {
    createDevice,
    createRoom: () => {
      const room = new ScriptedRoom();
      room.connectError = roomFailure.error;
      rooms.push(room);
      return room;
    },
    openEvents: (listeners) => {
      listening.add(listeners);
      streams.open += 1;
      return {
        close: () => {
          if (listening.delete(listeners)) streams.open -= 1;
        },
      };
    },
    playClip: (audio) => {
      let finish = () => undefined as void;
      const ended = new Promise<void>((resolve) => (finish = resolve));
      const clip: FakeClip = {
        audio,
        stopped: false,
        ended,
        stop: () => {
          clip.stopped = true;
          finish();
        },
        finish: () => finish(),
      };
      clips.push(clip);
      return clip;
    },
    clock,
    session,
    warn: (message, detail) => void warnings.push([message, detail]),
  };
  return { deps, device, createDevice, rooms, roomFailure, clock, session, clips, warnings, streams };
}

export type CommsFakes = ReturnType<typeof commsFakes>;

export function renderComms(fakes: CommsFakes) {
  return render(
    <QueryClientProvider client={queryClient}>
      <CommsDepsProvider deps={fakes.deps}>
        <CommunicationsView />
      </CommsDepsProvider>
    </QueryClientProvider>,
  );
}
