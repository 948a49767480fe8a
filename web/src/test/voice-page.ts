// The page of the browser test of the voice session: the session inside a
// scripted room whose microphone is the browser's own, and a tone the agent
// "speaks" through an audio element, measured by the audio tap.
import { startAudioTap } from '../features/voice/audio-tap';
import { startRoomSession } from '../features/voice/room-session';
import { createVoiceToasts } from '../features/voice/voice-toasts';
import { systemClock } from '../lib/clock';
import { ScriptedRoom } from '../lib/voice-room/scripted-room';
import { useVoiceStore, voiceAmplitudeRaw, voiceSpectrumLive } from '../stores/voice-store';

/** A scripted room whose microphone is a real capture track. */
class MicrophoneRoom extends ScriptedRoom {
  track: MediaStreamTrack | null = null;

  override async setMicrophoneEnabled(on: boolean): Promise<void> {
    if (on && !this.track) {
      const stream = await navigator.mediaDevices.getUserMedia({ audio: true });
      this.track = stream.getAudioTracks()[0] ?? null;
    }
    if (this.track) this.track.enabled = on;
    return super.setMicrophoneEnabled(on);
  }
}

const room = new MicrophoneRoom();
void room.connect('fixture://room', 'fixture-token').then(() =>
  startRoomSession({
    room,
    roomName: 'fixture-room',
    clock: systemClock,
    toasts: createVoiceToasts(systemClock),
    wakeCall: () => Promise.resolve(),
    showPlace: () => undefined,
    labelOf: () => 'Olvy',
    startTap: startAudioTap,
  }),
);

Object.assign(window, {
  voicePage: {
    wake: () => useVoiceStore.getState().wake('olvy'),
    /** A 440 Hz tone on an agent audio element. */
    playTone() {
      const context = new AudioContext();
      const tone = context.createOscillator();
      const out = context.createMediaStreamDestination();
      tone.connect(out);
      tone.start();
      const element = new Audio();
      element.srcObject = out.stream;
      document.body.append(element);
      room.elements.push(element);
      void element.play();
    },
    state: () => ({
      sent: [...room.sent],
      microphone: room.microphone,
      track: room.track && { kind: room.track.kind, readyState: room.track.readyState, enabled: room.track.enabled },
      amplitude: voiceAmplitudeRaw,
      spectrumLive: voiceSpectrumLive,
    }),
  },
});
