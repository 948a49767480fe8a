// The communications view on its Phone Test tab in a browser that has WebRTC,
// for the page test in headless Chromium: the cloud answered in the page, the
// fake voice device, and a scripted room whose microphone is a real one (the
// browser's fake capture device), so muting can be seen on the track itself.
import { QueryClient, QueryClientProvider } from '@tanstack/react-query';
import { createRoot } from 'react-dom/client';
import { CommunicationsView } from '../../features/communications/components/communications-view';
import { CommsDepsProvider, defaultCommsDeps } from '../../features/communications/hooks/comms-deps';
import { FakeVoiceDevice, fakeDeviceFactory } from '../../features/communications/hooks/fake-voice-device';
import { ScriptedRoom } from '../../lib/voice-room/scripted-room';

const answers: Record<string, unknown> = {
  '/communications/voice/token': { token: 'voice-token' },
  '/communications/calls': { calls: [] },
  '/communications/agent-config': {
    phone: { name: 'Leasing Line', persona: 'Warm.', config: { emergency_transfer_number: '+16015550000' } },
    all_properties: [],
    marketed_property_ids: [],
  },
  '/voices': { voices: [{ id: 'voice-ava', name: 'Ava', adjectives: 'warm, calm' }] },
  '/livekit/token': { token: 'room-token', url: 'wss://rooms.invalid', room: 'test-1' },
};

const asked: string[] = [];
window.fetch = async (input: RequestInfo | URL) => {
  const path = new URL(typeof input === 'string' ? input : input instanceof URL ? input.href : input.url).pathname;
  const route = path.replace(/^\/api/, '');
  asked.push(route);
  return new Response(JSON.stringify(answers[route] ?? {}), { headers: { 'Content-Type': 'application/json' } });
};

class MicrophoneRoom extends ScriptedRoom {
  track: MediaStreamTrack | null = null;

  override async publishMicrophone(): Promise<void> {
    const stream = await navigator.mediaDevices.getUserMedia({ audio: true });
    this.track = stream.getAudioTracks()[0] ?? null;
    return super.publishMicrophone();
  }
  override setMicrophoneEnabled(on: boolean): Promise<void> {
    if (this.track) this.track.enabled = on;
    return super.setMicrophoneEnabled(on);
  }
  override disconnect(): Promise<void> {
    this.track?.stop();
    return super.disconnect();
  }
}

const rooms: MicrophoneRoom[] = [];
const probe = {
  asked,
  microphone: () => {
    const track = rooms.at(-1)?.track;
    return track ? { enabled: track.enabled, state: track.readyState, label: track.label } : null;
  },
  connected: () => rooms.at(-1)?.connected ?? false,
};
(window as unknown as { testCall: typeof probe }).testCall = probe;

sessionStorage.setItem('olvy_comms_tab', 'phone-test');
const deps = {
  ...defaultCommsDeps,
  createDevice: fakeDeviceFactory(new FakeVoiceDevice()),
  // No tenant stream here: nothing answers one.
  openEvents: () => ({ close: () => undefined }),
  createRoom: () => {
    const room = new MicrophoneRoom();
    rooms.push(room);
    return room;
  },
};

createRoot(document.getElementById('root') as HTMLElement).render(
  <QueryClientProvider client={new QueryClient()}>
    <CommsDepsProvider deps={deps}>
      <CommunicationsView />
    </CommsDepsProvider>
  </QueryClientProvider>,
);
