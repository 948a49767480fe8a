// On the desktop: whether a companion is watching the screen, and what it
// noticed. Outside the desktop shell nothing is asked and nothing is shown.
import { useEffect, useState } from 'react';
import type { Clock, TimerHandle } from '../clock';
import { keshWatchNotes, listenForKeshWatching } from '../native/machine';
import { isDesktopShell, stoppable } from '../native/native-call';

export interface WatchNote {
  readonly at_ms: number;
  readonly app: string;
}

export interface FollowingAlong {
  readonly active: boolean;
  readonly actor: string | null;
  /** The latest six, newest first. */
  readonly notes: readonly WatchNote[];
}

export const NOTES_EVERY_MS = 4_000;
const NOTES_SHOWN = 6;

export function latestNotes(answer: unknown): WatchNote[] {
  if (!Array.isArray(answer)) return [];
  return answer
    .filter((item): item is Record<string, unknown> => typeof item === 'object' && item !== null)
    .map((item) => ({
      at_ms: typeof item.at_ms === 'number' ? item.at_ms : 0,
      app: typeof item.app === 'string' ? item.app : '',
    }))
    .sort((a, b) => b.at_ms - a.at_ms)
    .slice(0, NOTES_SHOWN);
}

/** Null outside the desktop shell. */
export function useFollowingAlong(clock: Clock): FollowingAlong | null {
  const desktop = isDesktopShell();
  const [active, setActive] = useState(false);
  const [actor, setActor] = useState<string | null>(null);
  const [notes, setNotes] = useState<readonly WatchNote[]>([]);

  useEffect(() => {
    if (!desktop) return;
    let live = true;
    const stop = stoppable(
      listenForKeshWatching((payload) => {
        const event = (payload ?? {}) as { active?: unknown; actor?: unknown };
        if (!live) return;
        setActive(event.active === true);
        if (typeof event.actor === 'string' && event.actor !== '') setActor(event.actor);
      }),
    );
    keshWatchNotes().then(
      (answer) => {
        const held = latestNotes(answer);
        if (!live || held.length === 0) return;
        setNotes(held);
        setActive(true);
      },
      () => {},
    );
    return () => {
      live = false;
      stop();
    };
  }, [desktop]);

  useEffect(() => {
    if (!desktop || !active) return;
    let live = true;
    let timer: TimerHandle | null = null;
    const fetchNotes = () => {
      keshWatchNotes()
        .then(
          (answer) => live && setNotes(latestNotes(answer)),
          () => {},
        )
        .finally(() => {
          if (live) timer = clock.setTimeout(fetchNotes, NOTES_EVERY_MS);
        });
    };
    fetchNotes();
    return () => {
      live = false;
      if (timer !== null) clock.clearTimeout(timer);
    };
  }, [desktop, active, clock]);

  return desktop ? { active, actor, notes } : null;
}
