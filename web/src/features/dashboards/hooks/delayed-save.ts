// A save that waits for the changes to stop: each new change of a dashboard
// restarts its wait. The wait is kept per dashboard and survives the view, so
// a pending save still reaches the dashboard its cards came from.
import { systemClock, type Clock, type TimerHandle } from '../../../lib/clock';

export const SAVE_DELAY_MS = 400;

export interface DelayedSave {
  /** Runs `save` once no change of `dashboardId` came for the delay. */
  schedule(dashboardId: string, save: () => void): void;
}

export function createDelayedSave(clock: Clock = systemClock): DelayedSave {
  const pending = new Map<string, TimerHandle>();
  return {
    schedule(dashboardId, save) {
      const before = pending.get(dashboardId);
      if (before !== undefined) clock.clearTimeout(before);
      pending.set(
        dashboardId,
        clock.setTimeout(() => {
          pending.delete(dashboardId);
          save();
        }, SAVE_DELAY_MS),
      );
    },
  };
}
