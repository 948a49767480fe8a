// While voice is awake in the desktop shell, the browser is asked whether a
// video plays; the microphone pauses while it does. Two quiet answers in a row
// end the watching, so one missed poll (a page reloading) does not flap it.
import { systemClock, type Clock } from '../lib/clock';
import { browserMediaPlaying, isDesktopShell, type MediaPlaying } from '../lib/native';
import { useNotificationStore } from './notification-store';
import { useVoiceStore } from './voice-store';

export const MEDIA_POLL_MS = 1500;
/** Quiet answers in a row that end the watching. */
export const MEDIA_MISSES_TO_STOP = 2;
export const WATCHING_NOTICE = 'Mic paused while the video plays. Press space to talk.';

export interface MediaWatchOptions {
  readonly ask?: () => Promise<MediaPlaying>;
  readonly clock?: Clock;
}

/** Starts polling at once; the returned function stops it and clears the watching. */
export function watchMedia({ ask = browserMediaPlaying, clock = systemClock }: MediaWatchOptions = {}): () => void {
  let stopped = false;
  let asking = false;
  let watching = false;
  let title: string | null = null;
  let misses = 0;
  let timer: ReturnType<Clock['setTimeout']> | null = null;

  const playing = (answerTitle: string | null) => {
    misses = 0;
    if (watching && answerTitle === title) return;
    const started = !watching;
    watching = true;
    title = answerTitle;
    useVoiceStore.getState().setWatching(true, title);
    if (started) {
      const at = clock.now();
      useNotificationStore.getState().push({
        id: `voice-watching-${at}`,
        type: 'dispatch',
        agentName: 'Voice',
        summary: WATCHING_NOTICE,
        timestamp: new Date(at).toISOString(),
      });
    }
  };

  const quiet = () => {
    misses += 1;
    if (!watching || misses < MEDIA_MISSES_TO_STOP) return;
    watching = false;
    title = null;
    useVoiceStore.getState().setWatching(false, null);
  };

  const tick = () => {
    if (stopped) return;
    timer = clock.setTimeout(tick, MEDIA_POLL_MS);
    // A question still open: this tick is skipped.
    if (asking) return;
    asking = true;
    let answer: Promise<MediaPlaying>;
    try {
      answer = ask();
    } catch (error) {
      answer = Promise.reject(error instanceof Error ? error : new Error(String(error)));
    }
    answer
      .then(
        (result) => {
          if (stopped) return;
          if (result?.playing === true) playing(typeof result.title === 'string' ? result.title : null);
          else quiet();
        },
        () => {
          if (!stopped) quiet();
        },
      )
      .finally(() => {
        asking = false;
      });
  };

  tick();
  return () => {
    if (stopped) return;
    stopped = true;
    if (timer !== null) clock.clearTimeout(timer);
    if (watching || useVoiceStore.getState().watching) useVoiceStore.getState().setWatching(false, null);
  };
}

/**
 * Runs the watch whenever voice is awake, inside the desktop shell only.
 * Returns the function that stops following the voice state.
 */
export function followVoiceForMedia(options: MediaWatchOptions = {}): () => void {
  if (!isDesktopShell()) return () => {};
  let stop: (() => void) | null = null;
  const follow = (awake: boolean) => {
    if (awake && !stop) stop = watchMedia(options);
    else if (!awake && stop) {
      stop();
      stop = null;
    }
  };
  follow(useVoiceStore.getState().awake);
  const unsubscribe = useVoiceStore.subscribe((state) => follow(state.awake));
  return () => {
    unsubscribe();
    follow(false);
  };
}
