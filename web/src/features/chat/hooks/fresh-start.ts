// Fresh start: the focused companion's conversation context dropped in the
// cloud, shown as placeholder bubbles for at least a moment, then a short
// "done" or error look.
import { useCallback, useEffect, useRef, useState } from 'react';
import type { Clock } from '../../../lib/clock';
import type { RosterEntry } from '../../../stores/swarm-store';

export const FRESH_START_MIN_MS = 1500;
export const FRESH_START_DONE_MS = 2200;
export const FRESH_START_ERROR_MS = 4000;

export type FreshStartPhase = 'idle' | 'refreshing' | 'done' | 'error';

export interface FreshStartTarget {
  readonly id: string;
  readonly name: string;
}

/** The focused companion, or the first one when an occupant is focused; none for the main assistant. */
export function freshStartTarget(orchestrators: readonly RosterEntry[], focusIndex: number): FreshStartTarget | null {
  const focused = orchestrators[focusIndex];
  const entry = focused?.kind === undefined ? focused : orchestrators.find((o) => o.kind === undefined);
  if (!entry || entry.label.toLowerCase() === 'olvy') return null;
  return { id: entry.id, name: entry.label };
}

export function freshStartTitle(phase: FreshStartPhase, name: string): string {
  switch (phase) {
    case 'error':
      return "Couldn't refresh — try again.";
    case 'refreshing':
      return 'Refreshing…';
    case 'done':
      return `${name} is working from a clean slate`;
    case 'idle':
      return `Fresh start — get ${name} out of a rut`;
  }
}

export function freshStartAnnouncement(phase: FreshStartPhase): string {
  switch (phase) {
    case 'error':
      return 'Refresh failed.';
    case 'refreshing':
      return 'Refreshing the conversation.';
    case 'done':
      return 'Conversation refreshed.';
    case 'idle':
      return '';
  }
}

export interface PlaceholderBubble {
  readonly widthPercent: number;
  readonly right: boolean;
  readonly height: number;
  readonly delayMs: number;
}

const BUBBLE_WIDTHS = [72, 54, 86, 63, 78, 48] as const;

/** One bubble per message, between 3 and 6. */
export function placeholderBubbles(messageCount: number): PlaceholderBubble[] {
  const count = Math.min(6, Math.max(3, messageCount));
  return Array.from({ length: count }, (_, i) => ({
    widthPercent: BUBBLE_WIDTHS[i % BUBBLE_WIDTHS.length]!,
    right: i % 3 === 1,
    height: i % 4 === 0 ? 34 : 22,
    delayMs: i * 90,
  }));
}

export interface FreshStartOptions {
  readonly clock: Clock;
  /** No minimum wait when motion is reduced. */
  readonly reducedMotion: boolean;
  readonly start: (helperId: string) => Promise<unknown>;
}

export function useFreshStart(target: FreshStartTarget | null, { clock, reducedMotion, start }: FreshStartOptions) {
  const [phase, setPhase] = useState<FreshStartPhase>('idle');
  const busy = useRef(false);
  const live = useRef(true);
  const timers = useRef(new Set<ReturnType<Clock['setTimeout']>>());

  useEffect(() => {
    live.current = true;
    const pending = timers.current;
    return () => {
      live.current = false;
      for (const timer of pending) clock.clearTimeout(timer);
      pending.clear();
    };
  }, [clock]);

  const later = useCallback(
    (ms: number, run: () => void) => {
      const timer = clock.setTimeout(() => {
        timers.current.delete(timer);
        run();
      }, ms);
      timers.current.add(timer);
    },
    [clock],
  );

  const run = useCallback(async () => {
    if (target === null || busy.current) return;
    busy.current = true;
    setPhase('refreshing');
    const wait = new Promise<void>((resolve) => later(reducedMotion ? 0 : FRESH_START_MIN_MS, resolve));
    const answer = start(target.id).then(
      () => true,
      () => false,
    );
    const [ok] = await Promise.all([answer, wait]);
    if (!live.current) return;
    setPhase(ok ? 'done' : 'error');
    later(ok ? FRESH_START_DONE_MS : FRESH_START_ERROR_MS, () => {
      busy.current = false;
      setPhase('idle');
    });
  }, [target, start, reducedMotion, later]);

  return { phase, run };
}
