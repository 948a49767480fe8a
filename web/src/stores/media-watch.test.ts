import { afterAll, afterEach, beforeAll, describe, expect, it, vi } from 'vitest';
import type { MediaPlaying } from '../lib/native';
import { HostError, installFakeBridge, type FakeBridge } from '../test/fake-bridge';
import { ManualClock } from '../test/fakes';
import { useNotificationStore } from './notification-store';
import { useVoiceStore } from './voice-store';
import { MEDIA_POLL_MS, WATCHING_NOTICE, watchMedia } from './media-watch';

/** A browser whose answers the test gives one by one. */
function scriptedBrowser() {
  const open: Array<{ resolve: (answer: MediaPlaying) => void; reject: (error: Error) => void }> = [];
  let asked = 0;
  const ask = () => {
    asked += 1;
    return new Promise<MediaPlaying>((resolve, reject) => open.push({ resolve, reject }));
  };
  const settle = async (run: (call: (typeof open)[number]) => void) => {
    const call = open.shift();
    if (!call) throw new Error('no question is open');
    run(call);
    await Promise.resolve();
    await Promise.resolve();
  };
  return {
    ask,
    asked: () => asked,
    answer: (playing: boolean, title: string | null = null) => settle((call) => call.resolve({ playing, title })),
    fail: () => settle((call) => call.reject(new Error('Safari is not running'))),
  };
}

const voice = () => useVoiceStore.getState();
const notices = () => useNotificationStore.getState().notifications;

let stops: Array<() => void> = [];
afterEach(() => {
  for (const stop of stops) stop();
  stops = [];
});

function start() {
  const clock = new ManualClock();
  clock.time = 5_000;
  const browser = scriptedBrowser();
  stops.push(watchMedia({ ask: browser.ask, clock }));
  return { clock, browser };
}

describe('the media watch', () => {
  it('asks at once and every 1,500 ms, skipping a tick while a question is open', async () => {
    const { clock, browser } = start();
    expect(browser.asked()).toBe(1);
    await browser.answer(false);
    clock.advance(MEDIA_POLL_MS - 1);
    expect(browser.asked()).toBe(1);
    clock.advance(1);
    expect(browser.asked()).toBe(2);
    // Left open: the next tick asks nothing, the one after asks again.
    clock.advance(MEDIA_POLL_MS);
    expect(browser.asked()).toBe(2);
    await browser.answer(false);
    clock.advance(MEDIA_POLL_MS);
    expect(browser.asked()).toBe(3);
  });

  it('a playing answer starts watching with its title and one notice', async () => {
    const { clock, browser } = start();
    await browser.answer(true, 'Cats at play');
    expect(voice()).toMatchObject({ watching: true, watchingTitle: 'Cats at play' });
    clock.advance(MEDIA_POLL_MS);
    await browser.answer(true, 'Cats at play');
    clock.advance(MEDIA_POLL_MS);
    await browser.answer(true, 'Cats, part two');
    expect(voice().watchingTitle).toBe('Cats, part two');
    expect(notices()).toEqual([
      {
        id: 'voice-watching-5000',
        type: 'dispatch',
        agentName: 'Voice',
        summary: WATCHING_NOTICE,
        timestamp: new Date(5_000).toISOString(),
      },
    ]);
  });

  it.each([
    ['not playing', (b: ReturnType<typeof scriptedBrowser>) => b.answer(false)],
    ['a failed question', (b: ReturnType<typeof scriptedBrowser>) => b.fail()],
  ])('one miss (%s) keeps watching, the second ends it', async (_case, miss) => {
    const { clock, browser } = start();
    await browser.answer(true, 'Cats');
    clock.advance(MEDIA_POLL_MS);
    await miss(browser);
    expect(voice().watching).toBe(true);
    clock.advance(MEDIA_POLL_MS);
    await miss(browser);
    expect(voice()).toMatchObject({ watching: false, watchingTitle: null });
  });

  it('a playing answer between two misses resets the count', async () => {
    const { clock, browser } = start();
    await browser.answer(true, 'Cats');
    for (const playing of [false, true, false]) {
      clock.advance(MEDIA_POLL_MS);
      await browser.answer(playing, 'Cats');
    }
    expect(voice().watching).toBe(true);
  });

  it('stopping ends the polling, clears the watching and ignores a late answer', async () => {
    const { clock, browser } = start();
    await browser.answer(true, 'Cats');
    clock.advance(MEDIA_POLL_MS);
    stops.pop()!();
    expect(voice().watching).toBe(false);
    await browser.answer(true, 'Cats');
    clock.advance(MEDIA_POLL_MS * 3);
    expect(browser.asked()).toBe(2);
    expect(voice().watching).toBe(false);
  });
});

describe('the media watch inside the desktop shell', () => {
  let bridge: FakeBridge;
  let media: typeof import('./media-watch');
  let store: typeof import('./voice-store');

  beforeAll(async () => {
    bridge = installFakeBridge();
    vi.resetModules();
    media = await import('./media-watch');
    store = await import('./voice-store');
  });
  afterAll(() => bridge.remove());

  const asked = () => bridge.calls.filter((call) => call.cmd === 'browser_media_playing').length;

  it('follows voice: waking asks the browser, a failing command is a miss, sleeping stops the calls', async () => {
    const clock = new ManualClock();
    let answer: () => unknown = () => ({ playing: true, title: 'Cats' });
    bridge.handle('browser_media_playing', () => answer());
    const unfollow = media.followVoiceForMedia({ clock });
    stops.push(unfollow);
    expect(asked()).toBe(0);

    store.useVoiceStore.getState().wake('h-a');
    expect(asked()).toBe(1);
    await vi.waitFor(() => expect(store.useVoiceStore.getState().watching).toBe(true));

    answer = () => {
      throw new HostError('Safari is not running');
    };
    for (let miss = 0; miss < 2; miss++) {
      clock.advance(MEDIA_POLL_MS);
      await vi.waitFor(() => expect(bridge.calls.length).toBe(2 + miss));
      await new Promise((resolve) => setTimeout(resolve, 5));
    }
    expect(store.useVoiceStore.getState().watching).toBe(false);

    store.useVoiceStore.getState().sleep();
    const before = asked();
    clock.advance(MEDIA_POLL_MS * 4);
    expect(asked()).toBe(before);
    expect(clock.pending()).toEqual([]);
  });
});
