import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { ScriptedRoom } from '../../lib/voice-room/scripted-room';
import { useNotificationStore } from '../../stores/notification-store';
import { useVoiceStore } from '../../stores/voice-store';
import { ManualClock } from '../../test/fakes';
import { BARGE_TRACE_KEY, RETAP_EVENT } from './barge-in';
import { shownAgentState, startRoomSession, type RoomSession } from './room-session';
import { createVoiceToasts } from './voice-toasts';

const flush = async () => {
  for (let i = 0; i < 5; i += 1) await Promise.resolve();
};
const store = () => useVoiceStore.getState();
const toasts = () => useNotificationStore.getState().notifications.map((n) => [n.agentName, n.summary]);

let clock: ManualClock;
let room: ScriptedRoom;
let calls: [string, string][];
let places: string[];
let lines: string[];
let session: RoomSession | null;

function start(roomName = 'voice-u1-abc123') {
  session = startRoomSession({
    room,
    roomName,
    clock,
    toasts: createVoiceToasts(clock),
    wakeCall: (action, name) => {
      calls.push([action, name]);
      return Promise.resolve({ ok: true });
    },
    showPlace: (place) => places.push(place),
    labelOf: (id) => ({ olvy: 'Olvy', juno: 'Juno' })[id ?? ''] ?? 'your companion',
    log: (...line) => lines.push(line.map(String).join(' ')),
  });
  return session;
}

/** Wakes voice and lets the room join and settle, as the wrapper does. */
async function awakeInRoom() {
  store().wake('olvy');
  await room.connect('wss://voice.test', 't');
  start();
  clock.advance(500);
  await flush();
}

beforeEach(() => {
  clock = new ManualClock();
  clock.time = 1_000_000;
  room = new ScriptedRoom();
  calls = [];
  places = [];
  lines = [];
  session = null;
});
afterEach(() => session?.stop());

describe('devices', () => {
  it('applies the stored devices ("default" when none), again on change, and falls back to default when one fails', async () => {
    store().setAudioOutputDeviceId('speakers-2');
    await awakeInRoom();
    expect(room.devices).toEqual([
      { kind: 'audioinput', deviceId: 'default' },
      { kind: 'audiooutput', deviceId: 'speakers-2' },
    ]);
    room.switchDevice = (kind, deviceId) => {
      room.devices.push({ kind, deviceId });
      return deviceId === 'unplugged' ? Promise.reject(new Error('gone')) : Promise.resolve();
    };
    store().setAudioInputDeviceId('unplugged');
    await flush();
    expect(room.devices.slice(2)).toEqual([
      { kind: 'audioinput', deviceId: 'unplugged' },
      { kind: 'audioinput', deviceId: 'default' },
    ]);
    expect(store().audioInputDeviceId).toBeNull();
    expect(lines).toContain('[voice] Input switch failed — falling back to default: Error: gone');
  });
});

describe('wake and sleep signals', () => {
  it('waits 500 ms when already awake, then turns the microphone on and sends "wake"', async () => {
    store().wake('olvy');
    await room.connect('wss://voice.test', 't');
    start();
    expect(lines).toContain('[voice-bridge] Already awake — waiting for PC to settle...');
    clock.advance(499);
    await flush();
    expect(room.microphone).toBe('unpublished');
    expect(room.sent).toEqual([]);
    clock.advance(1);
    await flush();
    expect(room.microphone).toBe('on');
    expect(room.sent).toEqual(['wake']);
    expect(calls).toEqual([['wake', 'voice-u1-abc123']]);
  });

  it('starts with the microphone off when asleep, and sends "wake" and "sleep" with the microphone following', async () => {
    await room.connect('wss://voice.test', 't');
    start();
    await flush();
    expect(room.microphone).toBe('off');
    store().wake('olvy');
    await flush();
    expect(room.microphone).toBe('on');
    store().sleep();
    await flush();
    expect(room.sent).toEqual(['wake', 'sleep']);
    expect(room.microphone).toBe('on');
    clock.advance(300);
    await flush();
    expect(room.microphone).toBe('off');
    expect(calls).toEqual([
      ['wake', 'voice-u1-abc123'],
      ['sleep', 'voice-u1-abc123'],
    ]);
  });

  it('skips the wake call without a room name, still sending the data message', async () => {
    store().wake('olvy');
    await room.connect('wss://voice.test', 't');
    start('');
    clock.advance(500);
    await flush();
    expect(calls).toEqual([]);
    expect(room.sent).toEqual(['wake']);
    expect(lines).toContain('[voice-bridge] wake HTTP skipped — no room name');
  });

  it('pauses the microphone while a video plays, and brings it back for a talk-over', async () => {
    await awakeInRoom();
    store().setWatching(true, 'A film');
    await flush();
    expect(room.microphone).toBe('off');
    store().setTalkOverMedia(true);
    await flush();
    expect(room.microphone).toBe('on');
    // The agent speaks and stops: the talk-over is over.
    room.emit('activeSpeakers', { user: false, agent: true });
    room.emit('activeSpeakers', { user: false, agent: false });
    await flush();
    expect(store().talkOverMedia).toBe(false);
    expect(room.microphone).toBe('off');
  });

  it('shows the mic toast when the microphone cannot be turned on', async () => {
    room.setMicrophoneEnabled = () => Promise.reject(new Error('denied'));
    await awakeInRoom();
    expect(toasts()).toEqual([['Voice', "Can't hear you — check microphone access."]]);
  });

  it('sends "sleep" on its way out when voice was put to sleep before the room was left', async () => {
    await awakeInRoom();
    store().sleep();
    session!.stop();
    session = null;
    await flush();
    expect(room.sent).toEqual(['wake', 'sleep']);
    expect(calls.at(-1)).toEqual(['sleep', 'voice-u1-abc123']);
  });
});

describe('sending', () => {
  it('sends through the store while in the room, logs the start of each message, and refuses once left', async () => {
    await awakeInRoom();
    store().sendData!(new TextEncoder().encode('{"action":"dispatch_result"}'));
    await flush();
    expect(room.sent.at(-1)).toBe('{"action":"dispatch_result"}');
    expect(lines).toContain('[voice-bridge] sendData success: {"action":"dispatch_result"}');
    expect(session!.getRoomName()).toBe('voice-u1-abc123');
    const left = session!;
    left.stop();
    session = null;
    expect(store().sendData).toBeNull();
    await expect(left.sendData('late')).rejects.toThrow('Room not connected');
  });
});

describe('what the agent sends', () => {
  beforeEach(awakeInRoom);

  it('mutes and sleeps on "sleep_ack"', async () => {
    room.emit('data', 'sleep_ack');
    await flush();
    expect(room.microphone).toBe('off');
    expect(store().awake).toBe(false);
  });

  it.each([
    [{ reason: 'realtime_unavailable', detail: 'Room is full' }, 'Room is full'],
    [
      { reason: 'realtime_unavailable', detail: 'Traceback (most recent call last)' },
      'Voice is temporarily unavailable. Try again in a moment.',
    ],
    [{ reason: 'build_failed' }, "Voice couldn't start. Try again."],
  ])('says the agent is unavailable (%o) and sleeps', (fields, shown) => {
    room.emit('data', JSON.stringify({ event: 'agent_unavailable', ...fields }));
    expect(toasts()).toEqual([['Voice', shown]]);
    expect(store().awake).toBe(false);
  });

  it('turns the world to the place the agent names', () => {
    room.emit('data', JSON.stringify({ event: 'show_place', place: 'brain' }));
    expect(places).toEqual(['brain']);
  });

  it('acknowledges and completes the pending swap, ignoring words about another companion', () => {
    store().startSwap('juno');
    room.emit('data', JSON.stringify({ event: 'swap_started', helper_id: 'pax' }));
    expect(store().swapAcked).toBe(false);
    room.emit('data', JSON.stringify({ event: 'swap_started', helper_id: 'juno' }));
    expect(store().swapAcked).toBe(true);
    expect(store().agentState).toBe('connecting');
    clock.advance(2000);
    room.emit('data', JSON.stringify({ event: 'swap_ready', helper_id: 'juno' }));
    expect(store()).toMatchObject({ swapping: false, voiceCompanionId: 'juno', agentState: 'listening' });
  });

  it('completes a swap on a plain text that says the agent is ready', () => {
    store().startSwap('juno');
    room.emit('data', 'agent_ready');
    expect(store()).toMatchObject({ swapping: false, voiceCompanionId: 'juno' });
  });

  it('takes a refused swap back to the companion the agent kept, with the toast', () => {
    store().startSwap('juno');
    room.emit(
      'data',
      JSON.stringify({ event: 'swap_refused', helper_id: 'juno', current_helper_id: 'olvy', helper_name: 'Juno' }),
    );
    expect(store()).toMatchObject({ swapping: false, voiceCompanionId: 'olvy' });
    expect(toasts()).toEqual([['Olvy', "Couldn't switch to Juno — still with Olvy."]]);
  });

  it('shows a tool running until "tool_done", or for 30 s at most', () => {
    room.emit('data', '{"event":"tool_executing"}');
    expect(store()).toMatchObject({ toolExecuting: true, agentState: 'thinking' });
    room.emit('data', '{"event":"tool_done"}');
    expect(store().toolExecuting).toBe(false);
    room.emit('data', '{"event":"tool_executing"}');
    clock.advance(29_999);
    expect(store().toolExecuting).toBe(true);
    clock.advance(1);
    expect(store().toolExecuting).toBe(false);
  });
});

describe('the agent state shown', () => {
  it.each([
    [{ swapping: true, roomState: 'speaking' }, 'connecting'],
    [{ agentSpeaking: true, roomState: 'listening' }, 'speaking'],
    [{ roomState: 'speaking' }, 'speaking'],
    [{ roomState: 'thinking' }, 'thinking'],
    [{ roomState: 'listening', toolExecuting: true }, 'thinking'],
    [{ roomState: 'listening' }, 'listening'],
    [{ roomState: 'listening', listeningAllowed: false }, null],
    [{ roomState: 'initializing' }, 'connecting'],
    [{ roomState: 'connecting' }, 'connecting'],
    [{ roomState: null }, 'connecting'],
    [{ roomState: 'disconnected' }, 'disconnected'],
  ] as const)('%o shows %s', (input, expected) => {
    expect(
      shownAgentState({
        swapping: false,
        agentSpeaking: false,
        toolExecuting: false,
        listeningAllowed: true,
        ...input,
      }),
    ).toBe(expected);
  });

  it('shows "listening" no earlier than 2 s after waking, and leaves "disconnected" when the room is left awake', async () => {
    await awakeInRoom();
    room.emit('agentState', 'listening');
    expect(store().agentState).toBe('connecting');
    clock.advance(1499);
    expect(store().agentState).toBe('connecting');
    clock.advance(1);
    expect(store().agentState).toBe('listening');
    room.emit('activeSpeakers', { user: true, agent: false });
    expect(store().userSpeaking).toBe(true);
    session!.stop();
    session = null;
    expect(store()).toMatchObject({ agentState: 'disconnected', userSpeaking: false, voiceAmplitude: 0 });
    expect(clock.pending()).toEqual([]);
  });
});

describe('cutting the agent off', () => {
  let elements: HTMLAudioElement[];
  let retapped: EventTarget[];
  const onRetap = (event: Event) => retapped.push((event as CustomEvent<EventTarget>).detail);
  beforeEach(async () => {
    elements = [document.createElement('audio'), document.createElement('audio')];
    room.elements = elements;
    retapped = [];
    document.addEventListener(RETAP_EVENT, onRetap);
    localStorage.setItem(BARGE_TRACE_KEY, '1');
    await awakeInRoom();
    room.emit('activeSpeakers', { user: false, agent: true });
  });
  afterEach(() => document.removeEventListener(RETAP_EVENT, onRetap));
  const volumes = () => elements.map((element) => element.volume);

  it('mutes the agent at once and drains what it said, once per spell of the user speaking', () => {
    room.emit('activeSpeakers', { user: true, agent: true });
    expect(volumes()).toEqual([0, 0]);
    expect(retapped).toEqual(elements);
    expect(lines).toContain('[voice] barge-in fast-flush — drained 2 agent audio element(s)');
    room.emit('activeSpeakers', { user: true, agent: true });
    expect(retapped).toHaveLength(2);
    expect(lines.some((line) => line.startsWith('[barge-trace] client hush start'))).toBe(true);
  });

  it('ends the hush when the agent stops at 1 s, draining once more', () => {
    room.emit('activeSpeakers', { user: true, agent: true });
    clock.advance(1000);
    room.emit('activeSpeakers', { user: true, agent: false });
    expect(volumes()).toEqual([1, 1]);
    expect(retapped).toHaveLength(4);
    expect(lines).toContain('[barge-trace] client hush release reason=server_stop held_ms=1000');
  });

  it('holds the hush in 500 ms steps while the user talks on, up to 8 s, then arms one late drain', () => {
    room.emit('activeSpeakers', { user: true, agent: true });
    const started = clock.now();
    clock.advance(7999);
    expect(volumes()).toEqual([0, 0]);
    expect(clock.pending()).toEqual([1]);
    clock.advance(1);
    expect(clock.now() - started).toBe(8000);
    expect(volumes()).toEqual([1, 1]);
    expect(lines).toContain('[barge-trace] client hush release reason=timeout held_ms=8000');
    expect(retapped).toHaveLength(2);
    // The agent stops within the flush window: drained once, and only once.
    clock.advance(1500);
    room.emit('activeSpeakers', { user: false, agent: false });
    expect(retapped).toHaveLength(4);
    expect(lines.some((line) => /client flush late drained=2 onset_to_flush_ms=\d+/.test(line))).toBe(true);
  });

  it('releases at 2.5 s when the user has stopped but the agent goes on', () => {
    room.emit('activeSpeakers', { user: true, agent: true });
    clock.advance(300);
    room.emit('activeSpeakers', { user: false, agent: true });
    clock.advance(2199);
    expect(volumes()).toEqual([0, 0]);
    clock.advance(1);
    expect(volumes()).toEqual([1, 1]);
  });

  it('mutes an agent element that starts playing during the hush', () => {
    room.emit('activeSpeakers', { user: true, agent: true });
    const late = document.createElement('audio');
    room.elements = [...elements, late];
    late.dispatchEvent(new Event('playing'));
    document.body.append(late);
    late.dispatchEvent(new Event('playing', { bubbles: false }));
    expect(late.volume).toBe(0);
    late.remove();
  });
});
