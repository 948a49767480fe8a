// @vitest-environment node
import { beforeEach, describe, expect, it } from 'vitest';
import { FakeEventSource } from '../../test/fakes';
import { createVoiceRoom, RoutedRoom } from './create-room';
import { ScriptedRoom } from './scripted-room';
import { StandinRoom } from './standin-room';
import type { StandinSend } from './standin-wire';
import type { VoiceRoom, VoiceRoomEvents } from './voice-room';

const address = 'http://127.0.0.1:8420/standin-voice-room';

function record(room: VoiceRoom) {
  const seen: [keyof VoiceRoomEvents, unknown][] = [];
  for (const kind of ['connectionState', 'agentState', 'activeSpeakers', 'data'] as const) {
    room.on(kind, (value) => seen.push([kind, value]));
  }
  return seen;
}

describe('the stand-in room', () => {
  let posted: { address: string; token: string; body: StandinSend }[];
  let room: StandinRoom;
  beforeEach(() => {
    FakeEventSource.reset();
    posted = [];
    room = new StandinRoom({
      openEvents: (url) => new FakeEventSource(url),
      post: (to, token, body) => {
        posted.push({ address: to, token, body });
        return Promise.resolve();
      },
    });
  });

  it('joins with the token, passes the agent on, sends with the token, and takes a fall for a drop', async () => {
    const seen = record(room);
    await expect(room.publishData('early')).rejects.toThrow('Room not connected');
    const joining = room.connect(`${address}/`, 'tok en');
    const source = FakeEventSource.last!;
    expect(source.url).toBe(`${address}/events?access_token=tok%20en`);
    source.open();
    source.emit('joined', { room: 'r1' });
    await joining;

    source.emit('agent_state', { state: 'speaking' });
    source.emit('agent_state', { state: 'dancing' });
    source.emit('speakers', { user: true, agent: 'yes' });
    source.emit('data', { text: '{"event":"swap_ready"}' });
    source.emitRaw('data', 'not json');
    await room.publishData('wake');
    await room.setMicrophoneEnabled(true);
    await room.unpublishMicrophone();
    source.fail();

    expect(seen).toEqual([
      ['connectionState', 'connecting'],
      ['connectionState', 'connected'],
      ['agentState', 'speaking'],
      ['activeSpeakers', { user: true, agent: false }],
      ['data', '{"event":"swap_ready"}'],
      ['connectionState', 'disconnected'],
    ]);
    expect(posted).toEqual([
      { address: `${address}/send`, token: 'tok en', body: { text: 'wake' } },
      { address: `${address}/send`, token: 'tok en', body: { microphone: 'on' } },
      { address: `${address}/send`, token: 'tok en', body: { microphone: 'unpublished' } },
    ]);
    // Left for good: the event source tries no more, and nothing more is sent.
    expect(source.closed).toBe(true);
    await expect(room.publishData('late')).rejects.toThrow('Room not connected');
  });

  it('fails the join when the stream fails before the room says joined', async () => {
    const joining = room.connect(address, 't');
    FakeEventSource.last!.fail();
    await expect(joining).rejects.toThrow('refused the join');
    expect(FakeEventSource.last!.closed).toBe(true);
  });

  it('hears nothing more from a stream it left', async () => {
    const seen = record(room);
    const joining = room.connect(address, 't');
    const source = FakeEventSource.last!;
    source.emit('joined', { room: 'r1' });
    await joining;
    await room.disconnect();
    source.emit('data', { text: 'after' });
    source.fail();
    expect(seen.filter(([kind]) => kind === 'data')).toEqual([]);
    expect(seen.at(-1)).toEqual(['connectionState', 'disconnected']);
  });
});

describe('the room a session gets', () => {
  it.each([
    ['the stand-in address', `${address}?x=1`, true, 'standin'],
    ['the stand-in address without WebRTC', address, false, 'standin'],
    ['a voice service address', 'wss://voice.example', true, 'service'],
  ])('joins %s through the matching room', async (_name, url, webRtc, expected) => {
    const made: string[] = [];
    const maker = (name: string) => () => {
      made.push(name);
      return new ScriptedRoom();
    };
    const room = new RoutedRoom({ standin: maker('standin'), service: maker('service'), webRtc: () => webRtc });
    const seen = record(room);
    await room.connect(url, 't');
    expect(made).toEqual([expected]);
    expect(seen).toEqual([['connectionState', 'connected']]);
    await room.publishData('hello');
  });

  it('fails at once for a voice service address where the page has no WebRTC', async () => {
    const made: string[] = [];
    const room = new RoutedRoom({
      standin: () => (made.push('standin'), new ScriptedRoom()),
      service: () => (made.push('service'), new ScriptedRoom()),
      webRtc: () => false,
    });
    await expect(room.connect('wss://voice.example', 't')).rejects.toThrow('no WebRTC');
    expect(made).toEqual([]);
    await expect(createVoiceRoom().publishData('x')).rejects.toThrow('Room not connected');
  });

  it('stops passing on the events of a room it left for another', async () => {
    const rooms: ScriptedRoom[] = [];
    const room = new RoutedRoom({
      standin: () => {
        rooms.push(new ScriptedRoom());
        return rooms.at(-1)!;
      },
      service: () => new ScriptedRoom(),
    });
    const seen = record(room);
    await room.connect(address, 'a');
    await room.connect(address, 'b');
    rooms[0]!.emit('data', 'from the first');
    rooms[1]!.emit('data', 'from the second');
    expect(seen.filter(([kind]) => kind === 'data')).toEqual([['data', 'from the second']]);
    expect(rooms[0]!.connected).toBe(false);
  });
});
