// What the voice pill shows for a voice state: its state, words, width and
// what a screen reader hears.
import type { VoiceAgentState } from '../../stores/voice-store';

export type PillState =
  'disconnected' | 'connecting' | 'connected-silent' | 'connected-speaking' | 'watching' | 'error';

export interface PillInput {
  readonly awake: boolean;
  readonly agentState: VoiceAgentState;
  readonly watching: boolean;
  readonly talkOverMedia: boolean;
  readonly hasError: boolean;
}

export const PILL_WIDTH: Readonly<Record<PillState, number>> = {
  disconnected: 172,
  connecting: 228,
  'connected-silent': 228,
  'connected-speaking': 228,
  watching: 172,
  error: 172,
};

const FIXED_LABEL: Partial<Record<PillState, string>> = {
  disconnected: 'Spacebar for voice',
  watching: 'Watching · space to talk',
  error: 'Voice unavailable',
};

const AGENT_WORD: Partial<Record<VoiceAgentState, string>> = {
  connecting: 'Connecting',
  listening: 'Listening',
  thinking: 'Thinking',
  speaking: 'Speaking',
};

/** The states drawn live (green, ring, equalizer). */
export const isLivePill = (state: PillState) =>
  state === 'connecting' || state === 'connected-silent' || state === 'connected-speaking';

export function pillState({ awake, agentState, watching, talkOverMedia, hasError }: PillInput): PillState {
  if (!awake) return hasError ? 'error' : 'disconnected';
  if (agentState === 'connecting') return 'connecting';
  if (watching && !talkOverMedia) return 'watching';
  return agentState === 'speaking' ? 'connected-speaking' : 'connected-silent';
}

/** The agent state's word, when it has one. */
export const agentWord = (agentState: VoiceAgentState): string | null => AGENT_WORD[agentState] ?? null;

/** `lastWord` is the last agent word shown since voice woke. */
export function pillLabel(state: PillState, agentState: VoiceAgentState, lastWord: string | null): string {
  return FIXED_LABEL[state] ?? agentWord(agentState) ?? lastWord ?? 'Connecting';
}

export function pillTitle(state: PillState, awake: boolean): string {
  if (state === 'error') return 'Voice unavailable — click to retry';
  if (state === 'watching') return 'Mic paused while the video plays — press space to talk, click to end voice';
  return awake ? 'Click to end voice' : 'Start voice — or press the space bar';
}

/** What the announcer says; empty until voice was first woken. */
export function announcement(input: PillInput, label: string, everWoken: boolean): string {
  if (!everWoken) return '';
  if (!input.awake) return 'Not listening. Your microphone is off.';
  if (input.watching && !input.talkOverMedia) return 'Microphone paused while the video plays. Press space to talk.';
  if (input.agentState === 'listening') return 'Listening. Talk to me.';
  return `${agentWord(input.agentState) ?? label}.`;
}
