// The way into the world once setup ends: the conversation opens, the lead
// companion greets the user for the first time, and the getting-started
// helper is armed. Each step runs once, whatever order the events come in.
import type { Clock } from '../../../lib/clock';
import type { KeyValueStorage } from '../../../lib/page/page-storage';
import { BROWSER_FOLLOWUP, MACHINE_FOLLOWUP, type MachineOutcome } from './machine-readiness';

export const GREETING_START_EVENT = 'olvy-first-greeting-start';
export const GREETING_DONE_EVENT = 'olvy-first-greeting-done';
export const PENDING_GREETING_KEY = 'olvy_pending_greeting';
export const GREETING_STARTED_KEY = 'olvy_greeting_started';
export const FINISH_AT_LATEST_MS = 10_000;
export const ARM_AT_LATEST_MS = 20_000;
export const firstMessageKey = (userId: string) => `olvy_first_message_sent_${userId}`;

export interface ArrivalDeps {
  readonly clock: Clock;
  readonly local: KeyValueStorage;
  readonly session: KeyValueStorage;
  readonly userId: string | null;
  /** Removes the pending key, ends the setup, opens the drawers. */
  readonly finish: () => void;
  readonly followUp: (summary: string) => void;
  readonly arm: () => void;
  readonly trigger: () => Promise<unknown>;
  readonly wakeLead: () => void;
  /** The voice data channel, when a voice session offers one. */
  readonly sendData: () => ((text: string) => unknown) | null;
}

/** Runs the arrival; answers what drops its listeners and timers. */
export function runArrival(outcome: Pick<MachineOutcome, 'gaps' | 'browserOnly'>, deps: ArrivalDeps): () => void {
  const { clock, local, session, userId } = deps;
  let finished = false;
  let armed = false;
  const finish = () => {
    if (finished) return;
    finished = true;
    deps.finish();
    if (outcome.gaps) deps.followUp(outcome.browserOnly ? BROWSER_FOLLOWUP : MACHINE_FOLLOWUP);
  };
  const arm = () => {
    if (armed) return;
    armed = true;
    deps.arm();
  };

  if (userId === null || local.get(firstMessageKey(userId)) !== null) {
    finish();
    arm();
    return () => undefined;
  }

  local.set(firstMessageKey(userId), '1');
  session.set(PENDING_GREETING_KEY, '1');
  session.remove(GREETING_STARTED_KEY);

  const onStart = () => finish();
  const onDone = (event: Event) => {
    finish();
    arm();
    const text = (event as CustomEvent<{ text?: unknown } | null>).detail?.text;
    const send = deps.sendData();
    if (typeof text === 'string' && text.trim() !== '' && send) {
      try {
        void Promise.resolve(send(JSON.stringify({ action: 'speak', text }))).catch(() => undefined);
      } catch {
        // The greeting was shown; saying it aloud is a nicety.
      }
    }
  };
  window.addEventListener(GREETING_START_EVENT, onStart, { once: true });
  window.addEventListener(GREETING_DONE_EVENT, onDone, { once: true });
  const finishTimer = clock.setTimeout(finish, FINISH_AT_LATEST_MS);
  const armTimer = clock.setTimeout(arm, ARM_AT_LATEST_MS);
  const drop = () => {
    window.removeEventListener(GREETING_START_EVENT, onStart);
    window.removeEventListener(GREETING_DONE_EVENT, onDone);
  };

  deps.trigger().then(
    () => deps.wakeLead(),
    () => {
      local.remove(firstMessageKey(userId));
      session.remove(PENDING_GREETING_KEY);
      drop();
      clock.clearTimeout(finishTimer);
      clock.clearTimeout(armTimer);
      arm();
      finish();
    },
  );

  return () => {
    drop();
    clock.clearTimeout(finishTimer);
    clock.clearTimeout(armTimer);
  };
}
