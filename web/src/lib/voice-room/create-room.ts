// The room the voice session joins. Without WebRTC (the desktop web view) the
// join fails at once, so waking ends as any failed connect does.
import { hasWebRtc, type VoiceRoom } from './voice-room';

const NO_LISTENERS = () => () => undefined;

/** A room that cannot join: every call fails, no event ever comes. */
function unavailableRoom(why: string): VoiceRoom {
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

export function createVoiceRoom(): VoiceRoom {
  if (!hasWebRtc()) return unavailableRoom('This web view has no WebRTC (RTCPeerConnection is missing).');
  // The adapter over the voice service's client library is not here yet.
  return unavailableRoom('No voice room client is available in this build.');
}
