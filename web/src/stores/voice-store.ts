// The voice conversation as every view sees it: awake or not, what the agent
// does, which companion speaks, a swap in progress, a video being watched,
// the chosen devices. The voice session drives it; the pill and the space bar
// wake and sleep it.
import { create } from 'zustand';
import { api } from '../lib/cloud/api';
import { pageStorage } from '../lib/page/page-storage';
import { mutationFailureSummary } from '../lib/query-client';
import { onSessionEnd } from '../lib/session-end';
import { useNotificationStore } from './notification-store';

export type VoiceAgentState = 'sleeping' | 'connecting' | 'listening' | 'thinking' | 'speaking' | 'disconnected';
export type VoiceError = 'api_unreachable' | 'dropped';
export type SendData = (data: Uint8Array | string) => void;

export const AUDIO_INPUT_KEY = 'olvy_audio_input';
export const AUDIO_OUTPUT_KEY = 'olvy_audio_output';

/** The pill's place (px), which the approval cards keep clear of. */
export const VOICE_PILL_TOP = 48 + 22;
export const VOICE_PILL_HEIGHT = 28;

export interface VoiceFields {
  agentState: VoiceAgentState;
  voiceAmplitude: number;
  awake: boolean;
  watching: boolean;
  watchingTitle: string | null;
  talkOverMedia: boolean;
  userSpeaking: boolean;
  toolExecuting: boolean;
  swapping: boolean;
  pushToTalk: boolean;
  voiceCompanionId: string | null;
  pendingCompanionId: string | null;
  swapAcked: boolean;
  audioInputDeviceId: string | null;
  audioOutputDeviceId: string | null;
  sendData: SendData | null;
  voiceError: VoiceError | null;
}

export interface VoiceState extends VoiceFields {
  wake(companionId: string): void;
  sleep(): void;
  startSwap(companionId: string): void;
  ackSwap(): void;
  completeSwap(companionId?: string | null): void;
  abortSwap(companionId?: string | null): void;
  /** Also saves the mode to the cloud; a refused save puts the old mode back. */
  setPushToTalk(on: boolean): void;
  setAudioInputDeviceId(id: string | null): void;
  setAudioOutputDeviceId(id: string | null): void;
  setWatching(watching: boolean, title?: string | null): void;
  setTalkOverMedia(on: boolean): void;
  setAgentState(state: VoiceAgentState): void;
  setVoiceAmplitude(amplitude: number): void;
  setUserSpeaking(speaking: boolean): void;
  setToolExecuting(executing: boolean): void;
  setVoiceError(error: VoiceError | null): void;
  setSendData(send: SendData | null): void;
}

/** The fields at rest; the devices are read from page storage each time. */
export const initialVoiceFields = (): VoiceFields => ({
  agentState: 'sleeping',
  voiceAmplitude: 0,
  awake: false,
  watching: false,
  watchingTitle: null,
  talkOverMedia: false,
  userSpeaking: false,
  toolExecuting: false,
  swapping: false,
  pushToTalk: false,
  voiceCompanionId: null,
  pendingCompanionId: null,
  swapAcked: false,
  audioInputDeviceId: pageStorage.get(AUDIO_INPUT_KEY),
  audioOutputDeviceId: pageStorage.get(AUDIO_OUTPUT_KEY),
  sendData: null,
  voiceError: null,
});

const asleep = {
  awake: false,
  agentState: 'sleeping',
  voiceAmplitude: 0,
  voiceCompanionId: null,
  pendingCompanionId: null,
  swapping: false,
  swapAcked: false,
  toolExecuting: false,
  watching: false,
  talkOverMedia: false,
  watchingTitle: null,
} as const;

const swapEnded = { pendingCompanionId: null, swapping: false, swapAcked: false } as const;

function storeDevice(key: string, id: string | null) {
  if (id === null) pageStorage.remove(key);
  else pageStorage.set(key, id);
}

export const useVoiceStore = create<VoiceState>()((set, get) => ({
  ...initialVoiceFields(),

  wake: (companionId) =>
    set({ awake: true, agentState: 'connecting', voiceCompanionId: companionId, voiceError: null }),
  sleep: () => set(asleep),

  startSwap: (companionId) =>
    set({ pendingCompanionId: companionId, swapping: true, swapAcked: false, agentState: 'connecting' }),
  ackSwap: () => set({ swapAcked: true }),
  completeSwap(companionId) {
    const { pendingCompanionId, voiceCompanionId } = get();
    const next = companionId ?? pendingCompanionId ?? voiceCompanionId;
    // An id other than the awaited one is a step on the way: the swap goes on.
    if (companionId && companionId !== pendingCompanionId) set({ voiceCompanionId: next });
    else set({ voiceCompanionId: next, ...swapEnded });
  },
  abortSwap: (companionId) =>
    set((state) => ({ voiceCompanionId: companionId ?? state.voiceCompanionId, ...swapEnded })),

  setPushToTalk(on) {
    const before = get().pushToTalk;
    set({ pushToTalk: on });
    api.user.updatePreferences({ voice_mode: on ? 'push_to_talk' : 'vad' }).catch(() => {
      // Only when nothing changed the mode since (another choice, a sign-out).
      if (get().pushToTalk !== on) return;
      set({ pushToTalk: before });
      const at = new Date();
      useNotificationStore.getState().push({
        id: `voice-mode-failed-${at.getTime()}`,
        type: 'failure',
        agentName: 'System',
        summary: mutationFailureSummary('save your voice mode'),
        timestamp: at.toISOString(),
      });
    });
  },
  setAudioInputDeviceId(id) {
    storeDevice(AUDIO_INPUT_KEY, id);
    set({ audioInputDeviceId: id });
  },
  setAudioOutputDeviceId(id) {
    storeDevice(AUDIO_OUTPUT_KEY, id);
    set({ audioOutputDeviceId: id });
  },

  setWatching: (watching, title) =>
    set((state) =>
      watching
        ? { watching, watchingTitle: title ?? state.watchingTitle }
        : { watching, watchingTitle: null, talkOverMedia: false },
    ),
  setTalkOverMedia: (talkOverMedia) => set({ talkOverMedia }),
  setAgentState: (agentState) => set({ agentState }),
  setVoiceAmplitude: (voiceAmplitude) => set({ voiceAmplitude }),
  setUserSpeaking: (userSpeaking) => set({ userSpeaking }),
  setToolExecuting: (toolExecuting) => set({ toolExecuting }),
  setVoiceError: (voiceError) => set({ voiceError }),
  setSendData: (sendData) => set({ sendData }),
}));

/** The saved mode as a sign-in or restore finds it: taken as it is, not saved again. */
export function restorePushToTalk(voiceMode: unknown): void {
  useVoiceStore.setState({ pushToTalk: voiceMode === 'push_to_talk' });
}

// Voice ends with the session; the devices belong to the machine and stay.
onSessionEnd(() => useVoiceStore.setState({ ...asleep, ...initialVoiceFields() }));

// --- Live values ----------------------------------------------------------------
// Written every frame by the audio tap and read by the equalizer and the orbs
// without a store notification per frame.

export const SPECTRUM_BINS = 64;

/** Level 0 to 1. */
export let voiceAmplitudeRaw = 0;
/** 64 bins, 0 to 255; filled in place. */
export const voiceSpectrumRaw = new Uint8Array(SPECTRUM_BINS);
/** Whether `voiceSpectrumRaw` holds a live analysis. */
export let voiceSpectrumLive = false;

export function setVoiceAmplitudeRaw(level: number): void {
  voiceAmplitudeRaw = Math.min(1, Math.max(0, Number.isFinite(level) ? level : 0));
}

export function setVoiceSpectrumLive(live: boolean): void {
  voiceSpectrumLive = live;
}
