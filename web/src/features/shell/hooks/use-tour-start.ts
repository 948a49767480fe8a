// The guided tour starts a moment after the shell is up: once per mount, from
// the flag sign-up leaves in session storage or from a window event.
import { useEffect, useRef } from 'react';
import { systemClock, type Clock, type TimerHandle } from '../../../lib/clock';
import { guardedStorage, type KeyValueStorage } from '../../../lib/page/page-storage';

export const PENDING_WALKTHROUGH_KEY = 'olvy_pending_walkthrough';
export const START_WALKTHROUGH_EVENT = 'olvy-start-walkthrough';
/** Lets the shell's first frame settle before the tour points at it. */
export const TOUR_START_DELAY_MS = 600;

export interface TourStartOptions {
  /** Starts the tour; absent while the page has none. */
  readonly start?: () => void;
  /** True when this user has finished the tour. */
  readonly completed?: () => boolean;
  readonly clock?: Clock;
  readonly session?: KeyValueStorage;
}

const sessionStore = guardedStorage(() => globalThis.sessionStorage);

export function useTourStart({
  start,
  completed,
  clock = systemClock,
  session = sessionStore,
}: TourStartOptions): void {
  const latest = useRef({ start, completed });
  useEffect(() => {
    latest.current = { start, completed };
  });

  useEffect(() => {
    let timer: TimerHandle | null = null;
    let done = false;
    const request = () => {
      session.remove(PENDING_WALKTHROUGH_KEY);
      if (done || latest.current.completed?.()) return;
      done = true;
      timer = clock.setTimeout(() => {
        timer = null;
        latest.current.start?.();
      }, TOUR_START_DELAY_MS);
    };
    if (session.get(PENDING_WALKTHROUGH_KEY) === '1') request();
    window.addEventListener(START_WALKTHROUGH_EVENT, request);
    return () => {
      window.removeEventListener(START_WALKTHROUGH_EVENT, request);
      if (timer !== null) clock.clearTimeout(timer);
    };
  }, [clock, session]);
}
