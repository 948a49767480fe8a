// The voice session's outer loop: connect when voice wakes, follow the focused
// companion by asking the agent to swap, reconnect after drops with growing
// waits, and let go of everything on sleep or teardown.
import type { Clock, TimerHandle } from '../../lib/clock';
import type { VoiceRoom, VoiceRoomFactory } from '../../lib/voice-room/voice-room';
import { useVoiceStore } from '../../stores/voice-store';
import {
  ATTEMPTS_RESET_AFTER_MS,
  IDLE_SLEEP_MS,
  NEW_ROOM_AFTER_ATTEMPTS,
  RECONNECT_MAX_ATTEMPTS,
  SWAP_ACK_WAIT_MS,
  SWAP_COMPLETE_WAIT_MS,
  SWAP_DEBOUNCE_MS,
  reconnectDelay,
} from './voice-constants';
import type { VoiceToasts } from './voice-toasts';
import type { TokenGrant, VoiceTarget, VoiceTokens } from './voice-token';

export interface SwapRequest {
  readonly helper_id: string;
  readonly helper_name: string;
  readonly voice_id: string;
  readonly room: string;
}

export interface VoiceWrapperDeps {
  readonly clock: Clock;
  readonly tokens: VoiceTokens;
  readonly makeRoom: VoiceRoomFactory;
  readonly toasts: VoiceToasts;
  readonly swap: (body: SwapRequest) => Promise<{ ok?: unknown; reason?: unknown }>;
  /** The companion voice should follow now, or null while an occupant is focused. */
  readonly focused: () => VoiceTarget | null;
  /** The label of a companion id ("your companion" when unknown). */
  readonly labelOf: (id: string | null) => string;
  /** Brings the companion the agent switched to by itself forward. */
  readonly focusCompanion?: (id: string) => void;
  /** The session inside a room once it is connected; stopped before the room is left. */
  readonly startSession?: (room: VoiceRoom, roomName: string) => { stop(): void };
  readonly log?: (...line: unknown[]) => void;
}

export interface VoiceWrapper {
  /** Voice woke for `target`, or went to sleep (null). */
  setAwake(target: VoiceTarget | null): void;
  /** The focused companion changed. */
  focusChanged(): void;
  /** The room of the current session, while one is mounted. */
  readonly room: VoiceRoom | null;
  readonly grant: TokenGrant | null;
  readonly attempts: number;
  teardown(): void;
}

export function createVoiceWrapper(deps: VoiceWrapperDeps): VoiceWrapper {
  const { clock, tokens, toasts } = deps;
  const log = deps.log ?? console.log;
  const store = () => useVoiceStore.getState();
  let tornDown = false;
  let current: VoiceTarget | null = null;
  let grant: TokenGrant | null = null;
  let room: VoiceRoom | null = null;
  let dropRoomEvents: (() => void) | null = null;
  let session: { stop(): void } | null = null;
  let connected = false;
  let attempts = 0;
  const timers: Record<'reconnect' | 'reset' | 'debounce' | 'swap' | 'idle', TimerHandle | null> = {
    reconnect: null,
    reset: null,
    debounce: null,
    swap: null,
    idle: null,
  };
  const clear = (kind: keyof typeof timers) => {
    const handle = timers[kind];
    if (handle !== null) clock.clearTimeout(handle);
    timers[kind] = null;
  };
  const set = (kind: keyof typeof timers, run: () => void, ms: number) => {
    clear(kind);
    timers[kind] = clock.setTimeout(() => {
      timers[kind] = null;
      run();
    }, ms);
  };

  const unmount = () => {
    session?.stop();
    session = null;
    dropRoomEvents?.();
    dropRoomEvents = null;
    const leaving = room;
    room = null;
    grant = null;
    connected = false;
    void leaving?.disconnect().catch(() => undefined);
  };

  /** Answers whether the room joined; a refused token or a failed join answers false. */
  const connect = async (target: VoiceTarget): Promise<boolean> => {
    if (tornDown || !target.id) return false;
    const granted = await tokens.fetch(target);
    if (!granted || tornDown || !store().awake) return false;
    unmount();
    current = target;
    grant = granted;
    const joining = deps.makeRoom();
    room = joining;
    const off = joining.on('connectionState', (state) => {
      if (joining !== room) return;
      if (state === 'connected' && !connected) {
        connected = true;
        set('reset', () => (attempts = 0), ATTEMPTS_RESET_AFTER_MS);
        session = deps.startSession?.(joining, granted.room) ?? null;
      } else if (state === 'disconnected' && connected) {
        dropped();
      }
    });
    dropRoomEvents = off;
    try {
      await joining.connect(granted.url, granted.token);
    } catch (error) {
      console.warn('[voice] Room connect failed:', error);
      if (joining === room) unmount();
      return false;
    }
    log(`[voice] Connected to room for ${target.label}`);
    return true;
  };

  const fail = () => {
    toasts.unavailable(tokens.takeReason());
    store().setVoiceError('api_unreachable');
    store().sleep();
  };

  const goToSleep = () => {
    clear('reconnect');
    clear('reset');
    clear('debounce');
    clear('swap');
    clear('idle');
    if (grant || room) log('[voice] Sleep — disconnecting LiveKit');
    unmount();
    current = null;
    tokens.dropRoom();
    attempts = 0;
    store().setVoiceAmplitude(0);
  };

  const dropped = () => {
    clear('reset');
    unmount();
    store().setVoiceAmplitude(0);
    if (store().swapping) store().abortSwap(null);
    const target = current;
    if (!target || !store().awake) return;
    attempts += 1;
    if (attempts > RECONNECT_MAX_ATTEMPTS) {
      log(`[voice] Reconnect gave up after ${RECONNECT_MAX_ATTEMPTS} attempts`);
      tokens.dropRoom();
      attempts = 0;
      toasts.dropped();
      store().setVoiceError('dropped');
      store().sleep();
      return;
    }
    if (attempts > NEW_ROOM_AFTER_ATTEMPTS) tokens.dropRoom();
    const wait = reconnectDelay(attempts);
    log(`[voice] Disconnect — reconnect attempt ${attempts} in ${wait}ms`);
    set(
      'reconnect',
      () => {
        if (tornDown || !store().awake) return;
        void connect(target).then((ok) => {
          if (ok || tornDown || !store().awake) return;
          const reason = tokens.takeReason();
          if (reason === 'credits') {
            toasts.unavailable(reason);
            store().sleep();
          } else {
            dropped();
          }
        });
      },
      wait,
    );
  };

  const revert = (target: VoiceTarget, previous: VoiceTarget | null, why: string) => {
    log(`[voice] Swap → ${target.label} ${why} — reverting`);
    if (current?.id === target.id) current = previous;
    store().abortSwap(previous?.id ?? null);
    toasts.swapRefused(target.label, previous?.label ?? deps.labelOf(null));
  };

  const swapTo = (target: VoiceTarget) => {
    log(`[voice] Switching → ${target.label} (swap signal)`);
    const previous = current;
    store().startSwap(target.id);
    const roomName = connected ? grant?.room : undefined;
    if (!roomName) {
      log('[voice] HTTP swap skipped — no connected room yet');
    } else {
      deps
        .swap({ helper_id: target.id, helper_name: target.label, voice_id: target.voiceId, room: roomName })
        .then((answer) => {
          if (answer.ok === false) {
            const why = typeof answer.reason === 'string' && answer.reason ? answer.reason : 'unknown';
            log(`[voice] HTTP swap NOT delivered (${why}) — data channel is the remaining transport`);
          }
        })
        .catch((error: unknown) => log('[voice] HTTP swap failed:', error));
    }
    const message = JSON.stringify({
      action: 'swap',
      helper_id: target.id,
      helper_name: target.label,
      voice_id: target.voiceId,
    });
    void room?.publishData(message).catch((error: unknown) => log('[voice] Swap signal failed:', error));
    const stillRunning = () => store().swapping && store().pendingCompanionId === target.id;
    set(
      'swap',
      () => {
        if (!stillRunning()) return;
        if (!store().swapAcked) {
          revert(target, previous, 'never acknowledged');
          return;
        }
        set(
          'swap',
          () => stillRunning() && revert(target, previous, 'acknowledged but never completed'),
          SWAP_COMPLETE_WAIT_MS,
        );
      },
      SWAP_ACK_WAIT_MS,
    );
    current = target;
  };

  // Listening to a silent user for a minute puts voice to sleep; the agent
  // switching companions by itself brings that companion forward.
  const stopWatching = useVoiceStore.subscribe((state, before) => {
    const idle = state.awake && state.agentState === 'listening' && !state.userSpeaking;
    if (!idle) clear('idle');
    else if (timers.idle === null) {
      set(
        'idle',
        () => {
          log('[voice] Idle timeout — auto-sleeping');
          store().sleep();
        },
        IDLE_SLEEP_MS,
      );
    }
    const switched = state.voiceCompanionId !== before.voiceCompanionId && state.voiceCompanionId !== null;
    const id = state.voiceCompanionId;
    if (switched && before.awake && state.awake && !state.swapping && !before.swapping && id !== current?.id) {
      log(`[voice] Worker-driven swap confirmed → focusing ${id}`);
      // Already speaking as it: the focus change that follows asks for no swap.
      if (current) current = { id: id!, label: deps.labelOf(id), voiceId: '' };
      deps.focusCompanion?.(id!);
    }
  });

  return {
    setAwake(target) {
      if (tornDown) return;
      if (!target) {
        goToSleep();
        return;
      }
      log(`[voice] Awake — connecting for ${target.label}`);
      attempts = 0;
      void connect(target).then((ok) => {
        if (!ok && !tornDown && store().awake) fail();
      });
    },
    focusChanged() {
      const target = deps.focused();
      if (tornDown || !store().awake || !connected || !target || target.id === current?.id) return;
      set(
        'debounce',
        () => {
          const now = deps.focused();
          if (!now || now.id !== target.id || !store().awake) return;
          swapTo(target);
        },
        SWAP_DEBOUNCE_MS,
      );
    },
    get room() {
      return room;
    },
    get grant() {
      return grant;
    },
    get attempts() {
      return attempts;
    },
    teardown() {
      stopWatching();
      goToSleep();
      tornDown = true;
      store().sleep();
    },
  };
}
