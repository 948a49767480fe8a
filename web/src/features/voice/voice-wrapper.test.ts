// @vitest-environment node
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { ApiError } from '../../lib/cloud/api-error';
import { ScriptedRoom } from '../../lib/voice-room/scripted-room';
import { useNotificationStore } from '../../stores/notification-store';
import { useVoiceStore } from '../../stores/voice-store';
import { ManualClock } from '../../test/fakes';
import { createVoiceToasts, unavailableText } from './voice-toasts';
import { clearVoiceTokenCache, setLiveVoiceTokens, VoiceTokens, type TokenRequest } from './voice-token';
import { createVoiceWrapper, type SwapRequest, type VoiceWrapper } from './voice-wrapper';

const flush = async () => {
  for (let i = 0; i < 5; i += 1) await Promise.resolve();
};
const olvy = { id: 'olvy', label: 'Olvy', voiceId: 'v-ava' };
const juno = { id: 'juno', label: 'Juno', voiceId: 'v-maya' };
const pax = { id: 'pax', label: 'Pax', voiceId: '' };
const toasts = () => useNotificationStore.getState().notifications.map((n) => [n.agentName, n.summary]);

let clock: ManualClock;
let rooms: ScriptedRoom[];
let asked: TokenRequest[];
let swaps: SwapRequest[];
let refuse: number | null;
let focused: typeof olvy | null;
let wrapper: VoiceWrapper;
let tokens: VoiceTokens;
let uuids: number;
let focusedBy: string[];

beforeEach(() => {
  clock = new ManualClock();
  clock.time = 1_000_000;
  rooms = [];
  asked = [];
  swaps = [];
  refuse = null;
  focused = olvy;
  uuids = 0;
  tokens = new VoiceTokens({
    clock,
    userId: () => 'u1',
    uuid: () => `${String(++uuids).padStart(6, '0')}-rest`,
    request: (body) => {
      asked.push(body);
      if (refuse !== null) return Promise.reject(new ApiError(refuse, '{"detail":"no"}'));
      return Promise.resolve({ token: `t${asked.length}`, url: 'wss://voice.test', room: body.room });
    },
  });
  setLiveVoiceTokens(tokens);
  wrapper = createVoiceWrapper({
    clock,
    tokens,
    makeRoom: () => {
      const room = new ScriptedRoom();
      rooms.push(room);
      return room;
    },
    toasts: createVoiceToasts(clock),
    swap: (body) => {
      swaps.push(body);
      return Promise.resolve({ ok: true });
    },
    focused: () => focused,
    labelOf: (id) => (id === 'olvy' ? 'Olvy' : 'your companion'),
    focusCompanion: (id) => focusedBy.push(id),
    log: () => undefined,
  });
  focusedBy = [];
});
afterEach(() => wrapper.teardown());

async function wake(target = olvy) {
  useVoiceStore.getState().wake(target.id);
  wrapper.setAwake(target);
  await flush();
}
const drop = async () => {
  rooms.at(-1)!.emit('connectionState', 'disconnected');
  await flush();
};

describe('drops and reconnects', () => {
  it('waits 1.5, 3, 6, 12 and 20 s, moves to a new room from the third attempt, and gives up at the sixth drop', async () => {
    await wake();
    expect(asked.map((a) => a.room)).toEqual(['voice-u1-000001']);
    const waits: number[] = [];
    for (let attempt = 1; attempt <= 5; attempt += 1) {
      await drop();
      waits.push(clock.pending()[0]!);
      clock.advance(clock.pending()[0]!);
      await flush();
      expect(rooms.at(-1)!.connected).toBe(true);
    }
    expect(waits).toEqual([1500, 3000, 6000, 12000, 20000]);
    // Attempts 1 and 2 reuse the first token; 3 to 5 each ask anew for a new room.
    expect(asked.map((a) => a.room)).toEqual([
      'voice-u1-000001',
      'voice-u1-000002',
      'voice-u1-000003',
      'voice-u1-000004',
    ]);
    expect(rooms.map((r) => r.connects[0]!.token)).toEqual(['t1', 't1', 't1', 't2', 't3', 't4']);
    await drop();
    expect(toasts()).toEqual([['Voice', 'Voice disconnected. Click to start it again.']]);
    expect(useVoiceStore.getState()).toMatchObject({ voiceError: 'dropped', awake: false });
    expect(clock.pending()).toEqual([]);
  });

  it('starts again at attempt 1 after a connection that lasted 6 s', async () => {
    await wake();
    await drop();
    clock.advance(1500);
    await flush();
    clock.advance(6000);
    await drop();
    expect(clock.pending()).toEqual([1500]);
  });

  it('does not reconnect a room that never joined: the unavailable toast, then sleep', async () => {
    const failing = new ScriptedRoom();
    failing.connectError = new Error('no peer connection');
    wrapper.teardown();
    wrapper = createVoiceWrapper({
      clock,
      tokens,
      makeRoom: () => failing,
      toasts: createVoiceToasts(clock),
      swap: () => Promise.resolve({}),
      focused: () => focused,
      labelOf: () => 'your companion',
      log: () => undefined,
    });
    await wake();
    expect(toasts()).toEqual([['Voice', "Couldn't reach voice. Try again in a moment."]]);
    expect(useVoiceStore.getState()).toMatchObject({ voiceError: 'api_unreachable', awake: false });
    expect(clock.pending()).toEqual([]);
    expect(asked).toHaveLength(1);
  });
});

describe('the session inside the room', () => {
  it('starts once the room is connected, for the granted room, and stops before a dropped room is left', async () => {
    const sessions: { room: ScriptedRoom; name: string; stoppedWhileConnected: boolean | null }[] = [];
    wrapper.teardown();
    wrapper = createVoiceWrapper({
      clock,
      tokens,
      makeRoom: () => {
        rooms.push(new ScriptedRoom());
        return rooms.at(-1)!;
      },
      toasts: createVoiceToasts(clock),
      swap: () => Promise.resolve({}),
      focused: () => focused,
      labelOf: () => 'your companion',
      startSession: (room, name) => {
        const session = { room: room as ScriptedRoom, name, stoppedWhileConnected: null as boolean | null };
        sessions.push(session);
        return { stop: () => void (session.stoppedWhileConnected = session.room.connected) };
      },
      log: () => undefined,
    });
    await wake();
    expect(sessions.map((s) => [s.room, s.name])).toEqual([[rooms[0], 'voice-u1-000001']]);
    // The room drops: the session stopped, then a new one in the room joined again.
    await drop();
    clock.advance(1500);
    await flush();
    expect(sessions.map((s) => s.room)).toEqual([rooms[0], rooms[1]]);
    wrapper.setAwake(null);
    expect(sessions[1]!.stoppedWhileConnected).toBe(true);
  });
});

describe('the token', () => {
  it.each([
    [100_000, 1],
    [130_000, 2],
  ])('%i ms old at a reconnect is asked for %i time(s) in all', async (age, times) => {
    await wake();
    clock.advance(age - 1500);
    await drop();
    clock.advance(1500);
    await flush();
    expect(asked).toHaveLength(times);
  });

  it('is asked anew after a voice was saved', async () => {
    await wake();
    clearVoiceTokenCache('juno');
    await drop();
    clock.advance(1500);
    await flush();
    expect(asked.map((a) => a.room)).toEqual(['voice-u1-000001', 'voice-u1-000001']);
  });

  it('refused with 402 gives the credits toast and sleep', async () => {
    refuse = 402;
    await wake();
    expect(toasts()).toEqual([['Voice', "You're out of credits."]]);
    expect(useVoiceStore.getState().awake).toBe(false);
  });
});

describe('following the focus', () => {
  async function refocus(...targets: (typeof olvy)[]) {
    targets.forEach((target, index) => {
      if (index > 0) clock.advance(50);
      focused = target;
      wrapper.focusChanged();
    });
    clock.advance(200);
    await flush();
  }

  it('asks once for the last of three companions focused within 150 ms', async () => {
    await wake();
    await refocus(juno, pax, juno);
    expect(swaps).toEqual([{ helper_id: 'juno', helper_name: 'Juno', voice_id: 'v-maya', room: 'voice-u1-000001' }]);
    expect(rooms[0]!.sent.map((text) => JSON.parse(text))).toEqual([
      { action: 'swap', helper_id: 'juno', helper_name: 'Juno', voice_id: 'v-maya' },
    ]);
    expect(useVoiceStore.getState()).toMatchObject({ swapping: true, pendingCompanionId: 'juno' });
  });

  it.each([
    ['never acknowledged', false, 4000],
    ['acknowledged but never ready', true, 64_000],
  ])('%s reverts at %i ms', async (_case, acked, at) => {
    await wake();
    await refocus(juno);
    if (acked) useVoiceStore.getState().ackSwap();
    clock.advance(at - 1);
    expect(useVoiceStore.getState().swapping).toBe(true);
    clock.advance(1);
    expect(useVoiceStore.getState()).toMatchObject({ swapping: false, voiceCompanionId: 'olvy' });
    expect(toasts()).toEqual([['Olvy', "Couldn't switch to Juno — still with Olvy."]]);
  });
});

describe('the unavailable text', () => {
  it.each([
    ['Traceback (most recent call last)', "Couldn't reach voice. Try again in a moment."],
    ['see https://x', "Couldn't reach voice. Try again in a moment."],
    ['a{b}', "Couldn't reach voice. Try again in a moment."],
    ['x'.repeat(121), "Couldn't reach voice. Try again in a moment."],
    ['failed at livekit.connect', "Couldn't reach voice. Try again in a moment."],
    ['Room is full', 'Room is full'],
  ])('for the agent text %j is %j', (text, shown) => {
    expect(unavailableText('api_unreachable', text)).toBe(shown);
  });

  it.each([
    ['realtime_unavailable', 'Voice is temporarily unavailable. Try again in a moment.'],
    ['build_failed', "Voice couldn't start. Try again."],
    ['something_else', "Voice couldn't start. Try again."],
  ])('for the reason %s is the table text', (reason, shown) => {
    expect(unavailableText(reason, '')).toBe(shown);
  });

  it('is pushed once for the same key within 3 s', () => {
    const voice = createVoiceToasts(clock);
    voice.unavailable('api_unreachable');
    clock.advance(2999);
    voice.unavailable('api_unreachable');
    clock.advance(1);
    voice.unavailable('api_unreachable');
    expect(useNotificationStore.getState().notifications.map((n) => n.id)).toEqual([
      'voice-api_unreachable-1003000',
      'voice-api_unreachable-1000000',
    ]);
  });
});

describe('while awake', () => {
  it('sleeps after listening to a silent user for 60 s, the wait starting again when the user speaks', async () => {
    await wake();
    useVoiceStore.getState().setAgentState('listening');
    clock.advance(59_000);
    useVoiceStore.getState().setUserSpeaking(true);
    useVoiceStore.getState().setUserSpeaking(false);
    clock.advance(59_999);
    expect(useVoiceStore.getState().awake).toBe(true);
    clock.advance(1);
    expect(useVoiceStore.getState().awake).toBe(false);
  });

  it('brings forward the companion the agent switched to by itself, and asks no swap for it', async () => {
    await wake();
    useVoiceStore.getState().completeSwap('juno');
    expect(focusedBy).toEqual(['juno']);
    focused = juno;
    wrapper.focusChanged();
    clock.advance(200);
    await flush();
    expect(swaps).toEqual([]);
  });
});
