// The room a voice conversation joins. Without WebRTC (the desktop web view)
// the join fails at once, so waking ends as any failed connect does.
import { createLivekitRoom } from './livekit-room';
import type { VoiceRoom } from './voice-room';

export function createVoiceRoom(): VoiceRoom {
  return createLivekitRoom();
}
