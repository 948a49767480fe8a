// Reads of a card's own web address: a plain GET without credentials, on a
// timer the card sets. The page's content policy may block an address; a
// blocked read fails like any other.
import { useCallback, useEffect, useEffectEvent, useState } from 'react';
import type { Clock, TimerHandle } from '../clock';

export async function readWebhook(url: string): Promise<unknown> {
  const answer = await fetch(url, { credentials: 'omit' });
  if (!answer.ok) throw new Error(`The address answered ${answer.status}.`);
  return answer.json();
}

const isRecord = (value: unknown): value is Record<string, unknown> =>
  typeof value === 'object' && value !== null && !Array.isArray(value);

/** The value at a dot-separated path; undefined when a step is missing. An empty path is the answer itself. */
export function valueAt(answer: unknown, path: string): unknown {
  if (path === '') return answer;
  let value: unknown = answer;
  for (const key of path.split('.')) {
    if (!isRecord(value) || !Object.hasOwn(value, key)) return undefined;
    value = value[key];
  }
  return value;
}

/** Seconds of a config field as milliseconds; `fallback` seconds when missing or not a positive number. */
export function refreshMs(seconds: unknown, fallback: number): number {
  const value = typeof seconds === 'number' ? seconds : typeof seconds === 'string' ? Number(seconds) : Number.NaN;
  return (Number.isFinite(value) && value > 0 ? value : fallback) * 1000;
}

export interface PolledRead<T> {
  /** Null: nothing to read. */
  readonly read: (() => Promise<T>) | null;
  readonly everyMs: number;
  readonly clock: Clock;
  /** The timer starts over when this changes. */
  readonly restartKey: string;
  readonly onAnswer: (answer: T) => void;
  readonly onFailure?: () => void;
}

/**
 * Runs `read` at once and then every `everyMs` while mounted. Only the answers
 * of the current round are taken; `retry` reads again at once and restarts the timer.
 */
export function usePolledRead<T>({ read, everyMs, clock, restartKey, onAnswer, onFailure }: PolledRead<T>) {
  const [reading, setReading] = useState(false);
  const [round, setRound] = useState(0);
  const active = read !== null;
  // The latest config's read and answers, without restarting the timer.
  const readNow = useEffectEvent(() => read?.() ?? null);
  const answered = useEffectEvent((answer: T) => onAnswer(answer));
  const failedRead = useEffectEvent(() => onFailure?.());

  useEffect(() => {
    if (!active) return;
    let live = true;
    let timer: TimerHandle | null = null;
    const run = () => {
      const pending = readNow();
      if (!pending) return;
      setReading(true);
      pending
        .then(
          (answer) => live && answered(answer),
          () => live && failedRead(),
        )
        .finally(() => {
          if (!live) return;
          setReading(false);
          timer = clock.setTimeout(run, everyMs);
        });
    };
    run();
    return () => {
      live = false;
      if (timer !== null) clock.clearTimeout(timer);
      setReading(false);
    };
  }, [active, everyMs, clock, restartKey, round]);

  const retry = useCallback(() => setRound((n) => n + 1), []);
  return { reading, retry };
}
