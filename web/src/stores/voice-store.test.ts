import { http, HttpResponse } from 'msw';
import { describe, expect, it, vi } from 'vitest';
import { runSessionEnd } from '../lib/session-end';
import { at, cloud } from '../test/cloud';
import { useAuthStore } from './auth-store';
import { useNotificationStore } from './notification-store';
import { AUDIO_INPUT_KEY, AUDIO_OUTPUT_KEY, useVoiceStore } from './voice-store';

const voice = () => useVoiceStore.getState();

/** Answers the preference save with `status`, keeping each body sent. */
function preferenceSaves(status = 200) {
  const bodies: unknown[] = [];
  cloud.use(
    http.patch(at('/user/preferences'), async ({ request }) => {
      bodies.push(await request.json());
      return status === 200 ? HttpResponse.json({}) : HttpResponse.json({ detail: 'no' }, { status });
    }),
  );
  return bodies;
}

describe('the voice swap', () => {
  it.each([
    [
      'the pending id ends the swap',
      'h-b',
      { voiceCompanionId: 'h-b', pendingCompanionId: null, swapping: false, swapAcked: false },
    ],
    [
      'another id changes only the companion',
      'h-c',
      { voiceCompanionId: 'h-c', pendingCompanionId: 'h-b', swapping: true, swapAcked: true },
    ],
    [
      'no id moves to the pending one',
      undefined,
      { voiceCompanionId: 'h-b', pendingCompanionId: null, swapping: false },
    ],
  ])('completeSwap with %s', (_case, id, expected) => {
    voice().wake('h-a');
    voice().startSwap('h-b');
    expect(voice()).toMatchObject({ agentState: 'connecting', swapping: true, swapAcked: false });
    voice().ackSwap();
    voice().completeSwap(id);
    expect(voice()).toMatchObject(expected);
  });

  it('abortSwap keeps the companion unless given one, and ends the swap', () => {
    voice().wake('h-a');
    voice().startSwap('h-b');
    voice().abortSwap();
    expect(voice()).toMatchObject({ voiceCompanionId: 'h-a', pendingCompanionId: null, swapping: false });
    voice().startSwap('h-b');
    voice().abortSwap('h-z');
    expect(voice()).toMatchObject({ voiceCompanionId: 'h-z', swapping: false });
  });
});

describe('waking and sleeping', () => {
  it('wake clears the error; sleep clears the companion, the swap and the watching', () => {
    voice().setVoiceError('dropped');
    voice().wake('h-a');
    expect(voice()).toMatchObject({ awake: true, agentState: 'connecting', voiceCompanionId: 'h-a', voiceError: null });
    voice().startSwap('h-b');
    voice().setWatching(true, 'Cats');
    voice().setTalkOverMedia(true);
    voice().setToolExecuting(true);
    voice().setVoiceAmplitude(0.7);
    voice().sleep();
    expect(voice()).toMatchObject({
      awake: false,
      agentState: 'sleeping',
      voiceAmplitude: 0,
      voiceCompanionId: null,
      pendingCompanionId: null,
      swapping: false,
      toolExecuting: false,
      watching: false,
      watchingTitle: null,
      talkOverMedia: false,
    });
  });

  it('setWatching keeps the old title when none is given, and stopping clears the talk-over', () => {
    voice().setWatching(true, 'Cats');
    voice().setWatching(true);
    expect(voice().watchingTitle).toBe('Cats');
    voice().setTalkOverMedia(true);
    voice().setWatching(false, 'Dogs');
    expect(voice()).toMatchObject({ watching: false, watchingTitle: null, talkOverMedia: false });
  });

  it('the session end puts voice to sleep and keeps the chosen devices', () => {
    voice().setAudioInputDeviceId('mic-1');
    voice().wake('h-a');
    runSessionEnd();
    expect(voice()).toMatchObject({ awake: false, voiceCompanionId: null, audioInputDeviceId: 'mic-1' });
  });
});

describe('the voice mode', () => {
  it.each([
    [false, 'vad'],
    [true, 'push_to_talk'],
  ])('setPushToTalk(%s) saves voice_mode %s', async (on, mode) => {
    const bodies = preferenceSaves();
    useVoiceStore.setState({ pushToTalk: !on });
    voice().setPushToTalk(on);
    expect(voice().pushToTalk).toBe(on);
    await vi.waitFor(() => expect(bodies).toEqual([{ voice_mode: mode }]));
  });

  it('a refused save puts the old mode back and says so', async () => {
    preferenceSaves(500);
    useVoiceStore.setState({ pushToTalk: true });
    voice().setPushToTalk(false);
    await vi.waitFor(() => expect(voice().pushToTalk).toBe(true));
    expect(useNotificationStore.getState().notifications).toEqual([
      expect.objectContaining({
        type: 'failure',
        agentName: 'System',
        summary: "Couldn't save your voice mode. Nothing was changed — try again.",
      }),
    ]);
  });

  it('a refused save leaves a later choice alone', async () => {
    let answer: (() => void) | undefined;
    cloud.use(
      http.patch(
        at('/user/preferences'),
        () =>
          new Promise<Response>((resolve) => {
            answer = () => resolve(HttpResponse.json({ detail: 'no' }, { status: 500 }));
          }),
        { once: true },
      ),
    );
    voice().setPushToTalk(true);
    await vi.waitFor(() => expect(answer).toBeDefined());
    useVoiceStore.setState({ pushToTalk: false });
    answer!();
    await new Promise((resolve) => setTimeout(resolve, 20));
    expect(voice().pushToTalk).toBe(false);
    expect(useNotificationStore.getState().notifications).toEqual([]);
  });

  it.each([
    ['push_to_talk', true],
    ['vad', false],
  ])('sign-in with voice_mode %s sets push-to-talk %s without saving it', async (mode, on) => {
    const saves = preferenceSaves();
    cloud.use(http.get(at('/user/preferences'), () => HttpResponse.json({})));
    useVoiceStore.setState({ pushToTalk: !on });
    useAuthStore.getState().login('j1', 'r1', { id: 'u1', voice_mode: mode });
    expect(voice().pushToTalk).toBe(on);
    await new Promise((resolve) => setTimeout(resolve, 20));
    expect(saves).toEqual([]);
    await useAuthStore.getState().logout({ skipServer: true });
  });
});

describe('the devices', () => {
  it.each([
    [
      'input',
      AUDIO_INPUT_KEY,
      (id: string | null) => voice().setAudioInputDeviceId(id),
      () => voice().audioInputDeviceId,
    ],
    [
      'output',
      AUDIO_OUTPUT_KEY,
      (id: string | null) => voice().setAudioOutputDeviceId(id),
      () => voice().audioOutputDeviceId,
    ],
  ])('the %s device is stored, and the system default (null) removes its key', (_name, key, choose, read) => {
    choose('dev-7');
    expect(localStorage.getItem(key)).toBe('dev-7');
    expect(read()).toBe('dev-7');
    choose(null);
    expect(localStorage.getItem(key)).toBeNull();
    expect(read()).toBeNull();
  });

  it('the stored devices are read when the store loads', async () => {
    localStorage.setItem(AUDIO_INPUT_KEY, 'mic-2');
    vi.resetModules();
    const fresh = await import('./voice-store');
    expect(fresh.useVoiceStore.getState()).toMatchObject({ audioInputDeviceId: 'mic-2', audioOutputDeviceId: null });
  });
});
