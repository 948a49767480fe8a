// The voices a companion may speak with, and a short spoken sample of one.
// The sample is the same few frames of a silent MP3 for every voice.
import { ok, refuse } from '../http';
import { callerOf, type CallContext, type HandlerTable } from './types';

export const VOICES = [
  {
    id: 'voice-ava',
    name: 'Ava',
    adjectives: 'warm, calm',
    desc: 'Warm, calm and clear — an easy listen for long answers.',
    gender: 'female',
  },
  {
    id: 'voice-maya',
    name: 'Maya',
    adjectives: 'bright, quick',
    desc: 'Bright and quick, with a smile in it.',
    gender: 'female',
  },
  { id: 'voice-iris', name: 'Iris', adjectives: 'low, steady', desc: 'Low, steady and precise.', gender: 'female' },
  {
    id: 'voice-leo',
    name: 'Leo',
    adjectives: 'relaxed, friendly',
    desc: 'Relaxed and friendly, a little gravel.',
    gender: 'male',
  },
  {
    id: 'voice-theo',
    name: 'Theo',
    adjectives: 'crisp, upbeat',
    desc: 'Crisp, upbeat and articulate.',
    gender: 'male',
  },
] as const;

// MPEG-1 layer III, 128 kbit/s, 44.1 kHz, mono: a 4-byte header and 413 bytes of silence per frame.
const FRAME_HEADER = [0xff, 0xfb, 0x90, 0xc0];
const FRAME_BYTES = 417;
const FRAMES = 12;

export const PREVIEW_MP3: Buffer = Buffer.concat(
  Array.from({ length: FRAMES }, () => {
    const frame = Buffer.alloc(FRAME_BYTES);
    Buffer.from(FRAME_HEADER).copy(frame);
    return frame;
  }),
);

function listVoices(call: CallContext) {
  callerOf(call);
  const gender = call.query.get('gender');
  const limit = Number.parseInt(call.query.get('limit') ?? '', 10);
  const matching = VOICES.filter((voice) => !gender || voice.gender === gender);
  return ok({ voices: Number.isInteger(limit) && limit >= 0 ? matching.slice(0, limit) : matching });
}

async function preview(call: CallContext) {
  callerOf(call);
  const voiceId = call.query.get('voice_id');
  if (!VOICES.some((voice) => voice.id === voiceId)) refuse(404, 'No such voice.');
  if (call.standin.previewDelayMs > 0) await call.standin.sleep(call.standin.previewDelayMs);
  return ok({ audio_base64: PREVIEW_MP3.toString('base64') });
}

export const voiceHandlers: HandlerTable = {
  'voices.list': { handle: listVoices },
  'voicePreview.play': { handle: preview },
};
