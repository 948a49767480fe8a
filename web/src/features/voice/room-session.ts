// The voice session inside a joined room: the devices, the wake and sleep
// signals with the microphone, what the agent sends, and the agent's state as
// the pill shows it. Started once the room is connected; stopping it leaves the
// store as an empty room would.
import type { Clock, TimerHandle } from '../../lib/clock';
import type { RoomAgentState, VoiceRoom } from '../../lib/voice-room/voice-room';
import { useVoiceStore, type VoiceAgentState, type VoiceState } from '../../stores/voice-store';
import type { AudioTap, AudioTapDeps } from './audio-tap';
import { createBargeIn } from './barge-in';
import { LISTENING_AFTER_WAKE_MS, MIC_OFF_AFTER_SLEEP_MS, TOOL_FLAG_CLEAR_MS, WAKE_DELAY_MS } from './voice-constants';
import type { VoiceToasts } from './voice-toasts';

export interface RoomSessionDeps {
  readonly room: VoiceRoom;
  /** The room's name for the wake calls ('' when none is known). */
  readonly roomName: string;
  readonly clock: Clock;
  readonly toasts: VoiceToasts;
  /** `POST /livekit/wake`. */
  readonly wakeCall: (action: 'wake' | 'sleep', room: string) => Promise<unknown>;
  /** The world turns to a place the agent names. */
  readonly showPlace: (place: string) => void;
  /** The companion label of an id ("your companion" when unknown). */
  readonly labelOf: (id: string | null) => string;
  /** Measures the agent's audio for the visuals; none where the page has no audio context. */
  readonly startTap?: (deps: AudioTapDeps) => AudioTap;
  readonly log?: (...line: unknown[]) => void;
}

export interface RoomSession {
  sendData(text: string): Promise<void>;
  getRoomName(): string;
  /** The room agent's own state, for the barge-in. */
  readonly roomAgentState: RoomAgentState | null;
  stop(): void;
}

type Signal = 'wake' | 'sleep';
const DEVICES = [
  ['audioinput', 'audioInputDeviceId', 'setAudioInputDeviceId', 'Input'],
  ['audiooutput', 'audioOutputDeviceId', 'setAudioOutputDeviceId', 'Output'],
] as const;

/** The agent state to show while awake; "listening" waits until `listeningAllowed`. */
export function shownAgentState(input: {
  swapping: boolean;
  agentSpeaking: boolean;
  roomState: RoomAgentState | null;
  toolExecuting: boolean;
  listeningAllowed: boolean;
}): VoiceAgentState | null {
  const { swapping, agentSpeaking, roomState, toolExecuting, listeningAllowed } = input;
  if (swapping) return 'connecting';
  if (agentSpeaking || roomState === 'speaking') return 'speaking';
  if (roomState === 'thinking' || toolExecuting) return 'thinking';
  if (roomState === 'listening') return listeningAllowed ? 'listening' : null;
  // No agent state yet: the agent has not joined the room.
  if (roomState === null || roomState === 'connecting' || roomState === 'initializing') return 'connecting';
  return 'disconnected';
}

function parse(text: string): Record<string, unknown> | null {
  try {
    const value: unknown = JSON.parse(text);
    return typeof value === 'object' && value !== null && !Array.isArray(value)
      ? (value as Record<string, unknown>)
      : null;
  } catch {
    return null;
  }
}

const idOf = (value: unknown): string | null => (typeof value === 'string' && value !== '' ? value : null);

export function startRoomSession(deps: RoomSessionDeps): RoomSession {
  const { room, roomName, clock, toasts } = deps;
  const log = deps.log ?? console.log;
  const store = () => useVoiceStore.getState();
  let stopped = false;
  let roomState: RoomAgentState | null = null;
  let agentSpeaking = false;
  let wokeAt = clock.now();
  const timers: Record<'wake' | 'micOff' | 'tool' | 'listening', TimerHandle | null> = {
    wake: null,
    micOff: null,
    tool: null,
    listening: null,
  };
  const clear = (kind: keyof typeof timers) => {
    if (timers[kind] !== null) clock.clearTimeout(timers[kind]);
    timers[kind] = null;
  };
  const set = (kind: keyof typeof timers, run: () => void, ms: number) => {
    clear(kind);
    timers[kind] = clock.setTimeout(() => {
      timers[kind] = null;
      if (!stopped) run();
    }, ms);
  };

  const barge = createBargeIn({ clock, elements: () => room.remoteAudioElements(), log });
  const tap = deps.startTap?.({ hushed: () => barge.hushed, log });
  const bargeUpdate = () =>
    barge.update(store().userSpeaking, agentSpeaking || roomState === 'speaking', store().awake);

  // --- Devices -----------------------------------------------------------------
  const applyDevice = (index: 0 | 1) => {
    const [kind, field, setter, name] = DEVICES[index];
    const id = store()[field] ?? 'default';
    room.switchDevice(kind, id).catch((error: unknown) => {
      if (id === 'default') return;
      log(`[voice] ${name} switch failed — falling back to default:`, error);
      // Clearing the stored id applies "default" through the store.
      store()[setter](null);
    });
  };

  // --- Sending -------------------------------------------------------------------
  const sendData = async (text: string) => {
    if (stopped) throw new Error('Room not connected');
    await room.publishData(text);
    log(`[voice-bridge] sendData success: ${text.slice(0, 80)}`);
  };
  const signal = (action: Signal) => {
    if (roomName) {
      deps.wakeCall(action, roomName).catch((error: unknown) => log(`[voice-bridge] ${action} HTTP failed:`, error));
    } else {
      log(`[voice-bridge] ${action} HTTP skipped — no room name`);
    }
    room.publishData(action).catch((error: unknown) => log(`[voice-bridge] ${action} signal failed:`, error));
  };

  // --- Microphone ----------------------------------------------------------------
  const mediaGate = (state: VoiceState) => state.watching && !state.talkOverMedia;
  const microphone = (on: boolean) => {
    room.setMicrophoneEnabled(on).catch((error: unknown) => {
      if (!on) return;
      log('[voice] Microphone failed:', error);
      toasts.mic();
    });
  };
  const wake = () => {
    clear('micOff');
    if (!mediaGate(store())) microphone(true);
    signal('wake');
  };
  const sleep = () => {
    log('[voice] SLEEP — sending sleep signal + disabling mic');
    signal('sleep');
    set('micOff', () => microphone(false), MIC_OFF_AFTER_SLEEP_MS);
  };

  // --- The agent state shown ---------------------------------------------------------
  const showAgentState = () => {
    const state = store();
    if (stopped || !state.awake) return;
    const listeningAllowed = clock.now() - wokeAt >= LISTENING_AFTER_WAKE_MS;
    const shown = shownAgentState({
      swapping: state.swapping,
      agentSpeaking,
      roomState,
      toolExecuting: state.toolExecuting,
      listeningAllowed,
    });
    if (shown === null) {
      set('listening', showAgentState, wokeAt + LISTENING_AFTER_WAKE_MS - clock.now());
      return;
    }
    if (shown !== state.agentState) state.setAgentState(shown);
  };

  // --- What the agent sends ------------------------------------------------------------
  const received = (text: string) => {
    if (text === 'sleep_ack') {
      log('[sleep_ack] received from agent — muting mic');
      microphone(false);
      store().sleep();
      return;
    }
    const message = parse(text);
    const event = message?.event;
    const helperId = idOf(message?.helper_id);
    const pending = store().pendingCompanionId;
    const forPending = helperId === null || helperId === pending;
    if (event === 'agent_unavailable') {
      toasts.unavailable(typeof message?.reason === 'string' ? message.reason : '', message?.detail);
      store().sleep();
    } else if (event === 'show_place') {
      if (typeof message?.place === 'string') deps.showPlace(message.place);
    } else if (event === 'swap_started') {
      if (forPending && store().swapping) store().ackSwap();
    } else if (event === 'swap_refused') {
      if (!forPending || !store().swapping) return;
      const kept = idOf(message?.current_helper_id) ?? store().voiceCompanionId;
      const target = typeof message?.helper_name === 'string' ? message.helper_name : deps.labelOf(helperId ?? pending);
      store().abortSwap(kept);
      toasts.swapRefused(target, deps.labelOf(kept));
    } else if (event === 'swap_ready' || text.includes('swap_ready') || text.includes('agent_ready')) {
      store().completeSwap(helperId);
      if (!store().swapping) roomState = 'listening';
    }
    if (text.includes('tool_done')) {
      clear('tool');
      store().setToolExecuting(false);
    } else if (text.includes('tool_executing')) {
      store().setToolExecuting(true);
      set('tool', () => store().setToolExecuting(false), TOOL_FLAG_CLEAR_MS);
    }
    showAgentState();
  };

  // --- Wiring ------------------------------------------------------------------------
  log('[voice-bridge] Connection ready — subscribing to wake/sleep');
  applyDevice(0);
  applyDevice(1);
  const unsubscribe = [
    room.on('data', received),
    room.on('agentState', (state) => {
      roomState = state;
      bargeUpdate();
      showAgentState();
    }),
    room.on('activeSpeakers', (speakers) => {
      // A talk-over ends once the agent has spoken and stopped.
      if (agentSpeaking && !speakers.agent && store().talkOverMedia) store().setTalkOverMedia(false);
      agentSpeaking = speakers.agent;
      if (store().userSpeaking !== speakers.user) store().setUserSpeaking(speakers.user);
      bargeUpdate();
      showAgentState();
    }),
    useVoiceStore.subscribe((state, before) => {
      if (state.audioInputDeviceId !== before.audioInputDeviceId) applyDevice(0);
      if (state.audioOutputDeviceId !== before.audioOutputDeviceId) applyDevice(1);
      if (state.awake && !before.awake) {
        log('[voice] WAKE — enabling mic + sending wake signal');
        wokeAt = clock.now();
        wake();
      } else if (!state.awake && before.awake) {
        sleep();
      } else if (state.awake && mediaGate(state) !== mediaGate(before)) {
        if (mediaGate(state)) log('[voice] media playing — mic paused');
        else log('[voice] media stopped / talk-over — mic back on');
        microphone(!mediaGate(state));
      }
      if (state.swapping !== before.swapping || state.toolExecuting !== before.toolExecuting) showAgentState();
    }),
  ];
  const handle = (data: Uint8Array | string) => {
    const text = typeof data === 'string' ? data : new TextDecoder().decode(data);
    sendData(text).catch((error: unknown) => log('[voice-bridge] sendData failed:', error));
  };
  store().setSendData(handle);

  if (store().awake) {
    log('[voice-bridge] Already awake — waiting for PC to settle...');
    set(
      'wake',
      () => {
        if (store().awake) wake();
      },
      WAKE_DELAY_MS,
    );
  } else {
    microphone(false);
  }
  showAgentState();

  return {
    sendData,
    getRoomName: () => roomName,
    get roomAgentState() {
      return roomState;
    },
    stop() {
      if (stopped) return;
      const state = store();
      // Put to sleep while in the room: the agent hears of it before the room is left.
      if (!state.awake && timers.micOff === null) signal('sleep');
      stopped = true;
      for (const off of unsubscribe) off();
      barge.stop();
      tap?.stop();
      for (const kind of Object.keys(timers) as (keyof typeof timers)[]) clear(kind);
      if (state.sendData === handle) state.setSendData(null);
      if (state.awake) state.setAgentState('disconnected');
      state.setVoiceAmplitude(0);
      state.setUserSpeaking(false);
    },
  };
}
