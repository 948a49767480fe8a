// The one test for "are we inside the desktop shell", and the one call path to
// native commands for the wrappers. The host attaches its end of the bridge at
// document start, before any module runs; the answer is read when asked (one
// cancelled event), so no module keeps an answer from before a page was set up.
import { hasBridge, invoke, listen, type Unlisten } from './bridge';

/** The name at the head of the error every wrapper gives outside the shell. */
export const SHELL_NAME = 'Olvy OS desktop shell';
/** Prefix of the wrappers' console lines. */
export const BRIDGE_LOG_PREFIX = '[native-bridge]';

/** True when this page runs inside the desktop shell (the host's bridge answered the probe). */
export function isDesktopShell(): boolean {
  return hasBridge();
}

/** The error of a native call made outside the desktop shell. */
export function notAvailableError(cmd: string): Error {
  return new Error(`${SHELL_NAME} not available — ${cmd} requires desktop app`);
}

/**
 * Calls a native command. Inside the shell: the host's answer, or its error
 * sentence unchanged as the rejection reason. Outside: rejects with
 * `notAvailableError`.
 */
export function invokeNative<T = unknown>(cmd: string, args: Record<string, unknown> = {}): Promise<T> {
  if (!isDesktopShell()) return Promise.reject(notAvailableError(cmd));
  return invoke<T>(cmd, args);
}

/** A wrapper for a command that takes no arguments. */
export const call =
  <T>(cmd: string) =>
  () =>
    invokeNative<T>(cmd);

/**
 * A listener for a native event: it resolves to the function that stops it.
 * Outside the shell, or when the host's events cannot be heard, nothing is heard.
 */
export function subscribe<T>(event: string) {
  return async (callback: (payload: T) => void): Promise<Unlisten> => {
    if (!isDesktopShell()) return () => {};
    try {
      return await listen<T>(event, callback);
    } catch {
      console.warn(`${BRIDGE_LOG_PREFIX} native events are not available; ${event} is not heard`);
      return () => {};
    }
  };
}

/**
 * Stops a listener whose start may still be on its way: once this stop is
 * called, a start that comes later is undone at once.
 */
export function stoppable(pending: Promise<Unlisten>): Unlisten {
  let stopped = false;
  let stop: Unlisten | null = null;
  pending.then(
    (unlisten) => {
      if (stopped) unlisten();
      else stop = unlisten;
    },
    () => {},
  );
  return () => {
    stopped = true;
    stop?.();
  };
}
