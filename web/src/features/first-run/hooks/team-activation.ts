// Activating the user's team, once at a time, tried again after 2, 4, 8, 16
// and then every 30 s until it succeeds (or is stopped when the setup goes away).
import type { Clock, TimerHandle } from '../../../lib/clock';

export const retryDelayMs = (attempts: number) => Math.min(30_000, 2000 * 2 ** Math.min(attempts, 4));

export interface TeamActivation {
  /** Starts the activation unless it runs, waits to retry or has succeeded. */
  start(): void;
  /** Runs it again at once, the count of failures kept. */
  retry(): void;
  stop(): void;
}

export function createTeamActivation(
  clock: Clock,
  activate: () => Promise<unknown>,
  onFailedChange: (failed: boolean) => void,
): TeamActivation {
  let running = false;
  let provisioned = false;
  let stopped = false;
  let failures = 0;
  let timer: TimerHandle | null = null;

  const run = () => {
    if (running || provisioned || stopped) return;
    running = true;
    activate().then(
      () => {
        running = false;
        if (stopped) return;
        provisioned = true;
        onFailedChange(false);
      },
      () => {
        running = false;
        if (stopped) return;
        onFailedChange(true);
        const delay = retryDelayMs(failures);
        failures += 1;
        timer = clock.setTimeout(() => {
          timer = null;
          run();
        }, delay);
      },
    );
  };

  return {
    start: () => {
      if (timer === null) run();
    },
    retry: () => {
      if (timer !== null) clock.clearTimeout(timer);
      timer = null;
      run();
    },
    stop: () => {
      stopped = true;
      if (timer !== null) clock.clearTimeout(timer);
      timer = null;
    },
  };
}
