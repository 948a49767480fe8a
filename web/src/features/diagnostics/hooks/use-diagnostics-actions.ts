// One action at a time; a finished copy says so for a moment; a failure stays
// shown until the next action.
import { useCallback, useEffect, useRef, useState } from 'react';
import type { DiagnosticsActions } from '../api/diagnostics-actions';

export type DiagnosticsState = 'ready' | 'revealing' | 'copying' | 'copied' | 'error';

/** How long "Copied" shows. */
export const COPIED_MS = 2000;

export interface Timers {
  readonly setTimeout: (run: () => void, ms: number) => ReturnType<typeof setTimeout>;
  readonly clearTimeout: (handle: ReturnType<typeof setTimeout>) => void;
}

const pageTimers: Timers = {
  setTimeout: (run, ms) => setTimeout(run, ms),
  clearTimeout: (handle) => clearTimeout(handle),
};

function messageOf(error: unknown): string {
  if (typeof error === 'string') return error;
  if (error instanceof Error) return error.message;
  return String(error);
}

export function useDiagnosticsActions(actions: DiagnosticsActions, timers: Timers = pageTimers) {
  const [state, setState] = useState<DiagnosticsState>('ready');
  const [error, setError] = useState<string | null>(null);
  const running = useRef(false);
  const copiedTimer = useRef<ReturnType<typeof setTimeout> | null>(null);
  const live = useRef(true);

  useEffect(() => {
    live.current = true;
    return () => {
      live.current = false;
      if (copiedTimer.current !== null) timers.clearTimeout(copiedTimer.current);
    };
  }, [timers]);

  const run = useCallback(
    async (busy: 'revealing' | 'copying', action: () => Promise<void>) => {
      if (running.current) return;
      running.current = true;
      if (copiedTimer.current !== null) timers.clearTimeout(copiedTimer.current);
      copiedTimer.current = null;
      setError(null);
      setState(busy);
      try {
        await action();
        if (!live.current) return;
        if (busy === 'copying') {
          setState('copied');
          copiedTimer.current = timers.setTimeout(() => {
            copiedTimer.current = null;
            setState('ready');
          }, COPIED_MS);
        } else {
          setState('ready');
        }
      } catch (failure) {
        if (!live.current) return;
        setError(messageOf(failure));
        setState('error');
      } finally {
        running.current = false;
      }
    },
    [timers],
  );

  return {
    state,
    error,
    reveal: () => void run('revealing', actions.reveal),
    copy: () => void run('copying', actions.copy),
  };
}
