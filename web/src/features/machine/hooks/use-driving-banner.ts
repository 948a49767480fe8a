// The driving and watching indicator's state, from the host's events: driving
// stays shown for a moment after an action ends, a stop keeps it up, and
// driving wins over watching.
import { useCallback, useEffect, useRef, useState } from 'react';
import { drivingNative } from '../api/driving';
import { systemClock, type Clock, type TimerHandle } from '../../../lib/clock';
import { DEFAULT_ACTOR } from './grant-text';
import { stoppable } from '../../../lib/native/native-call';

/** How long the banner stays after an action ended. */
export const DRIVING_HIDE_MS = 2500;

export type BannerMode = 'driving' | 'watching' | 'stopped';

interface BannerState {
  readonly drivingShown: boolean;
  readonly action: string;
  readonly stopped: boolean;
  readonly watching: boolean;
  readonly actor: string | null;
}

const initial: BannerState = { drivingShown: false, action: '', stopped: false, watching: false, actor: null };

const field = (payload: unknown, name: string): unknown =>
  typeof payload === 'object' && payload !== null ? (payload as Record<string, unknown>)[name] : undefined;
const actorOf = (payload: unknown, last: string | null) => {
  const actor = field(payload, 'actor');
  return typeof actor === 'string' && actor !== '' ? actor : last;
};

export interface DrivingBannerView {
  readonly visible: boolean;
  readonly mode: BannerMode;
  readonly label: string;
  readonly detail: string | null;
}

export function bannerView(state: BannerState): DrivingBannerView {
  const actor = state.actor ?? DEFAULT_ACTOR;
  const visible = state.drivingShown || state.watching;
  if (state.stopped) return { visible, mode: 'stopped', label: `Stopped — ${actor}'s hands are off`, detail: null };
  if (state.watching && !state.drivingShown) {
    return { visible, mode: 'watching', label: `${actor} is watching`, detail: 'following along' };
  }
  return { visible, mode: 'driving', label: `${actor} is driving`, detail: state.action || null };
}

export function useDrivingBanner(enabled: boolean, clock: Clock = systemClock) {
  const [state, setState] = useState<BannerState>(initial);
  const hideTimer = useRef<TimerHandle | null>(null);

  const cancelHide = useCallback(() => {
    if (hideTimer.current !== null) clock.clearTimeout(hideTimer.current);
    hideTimer.current = null;
  }, [clock]);

  useEffect(() => {
    if (!enabled) return;
    const stops = [
      stoppable(
        drivingNative.listenDriving((payload) => {
          const stopped = field(payload, 'stopped') === true;
          const active = field(payload, 'active') === true;
          // A stop keeps the banner up: a hide still pending from the last action would take it away.
          cancelHide();
          if (!active && !stopped) {
            hideTimer.current = clock.setTimeout(() => {
              hideTimer.current = null;
              setState((s) => ({ ...s, drivingShown: false }));
            }, DRIVING_HIDE_MS);
          }
          setState((s) => {
            const next = { ...s, stopped, actor: actorOf(payload, s.actor) };
            if (active) {
              const action = field(payload, 'action');
              return { ...next, action: typeof action === 'string' ? action : '', drivingShown: true };
            }
            return stopped ? { ...next, drivingShown: true } : next;
          });
        }),
      ),
      stoppable(
        drivingNative.listenWatching((payload) => {
          setState((s) => ({ ...s, watching: field(payload, 'active') === true, actor: actorOf(payload, s.actor) }));
        }),
      ),
    ];
    return () => {
      for (const stop of stops) stop();
      cancelHide();
    };
  }, [enabled, cancelHide, clock]);

  const stop = useCallback(() => {
    cancelHide();
    void drivingNative.stop().catch(() => {});
    setState((s) => ({ ...s, stopped: true }));
  }, [cancelHide]);
  const resume = useCallback(() => {
    void drivingNative.resume().catch(() => {});
    setState((s) => ({ ...s, stopped: false, drivingShown: false }));
  }, []);
  const stopWatching = useCallback(() => {
    void drivingNative.stopWatching().catch(() => {});
    setState((s) => ({ ...s, watching: false }));
  }, []);

  return { ...bannerView(state), stop, resume, stopWatching };
}
