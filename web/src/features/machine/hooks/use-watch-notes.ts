// The watching panel's state: whether a companion is watching, and its notes,
// read every few seconds while it watches.
import { useEffect, useState } from 'react';
import { drivingNative } from '../api/driving';
import { systemClock, type Clock, type TimerHandle } from '../../../lib/clock';
import { notesOf, type WatchNoteRow } from './watch-notes';
import { stoppable } from '../../../lib/native/native-call';

export const NOTES_POLL_MS = 4000;

export function useWatchNotes(enabled: boolean, clock: Clock = systemClock) {
  const [watching, setWatching] = useState(false);
  const [actor, setActor] = useState<string | null>(null);
  const [notes, setNotes] = useState<WatchNoteRow[]>([]);

  // Watching follows the host's events; notes left from a session count as watching at mount.
  useEffect(() => {
    if (!enabled) return;
    let live = true;
    const stop = stoppable(
      drivingNative.listenWatching((payload) => {
        const event = (typeof payload === 'object' && payload !== null ? payload : {}) as Record<string, unknown>;
        setWatching(event.active === true);
        if (typeof event.actor === 'string' && event.actor !== '') setActor(event.actor);
      }),
    );
    void drivingNative
      .watchNotes()
      .then((answer) => {
        const read = notesOf(answer);
        if (!live) return;
        setNotes(read);
        if (read.length > 0) setWatching(true);
      })
      .catch(() => {});
    return () => {
      live = false;
      stop();
    };
  }, [enabled]);

  useEffect(() => {
    if (!enabled || !watching) return;
    let live = true;
    let timer: TimerHandle | null = null;
    const read = () => {
      void drivingNative
        .watchNotes()
        .then((answer) => live && setNotes(notesOf(answer)))
        .catch(() => {});
      timer = clock.setTimeout(read, NOTES_POLL_MS);
    };
    read();
    return () => {
      live = false;
      if (timer !== null) clock.clearTimeout(timer);
    };
  }, [enabled, watching, clock]);

  return { watching, actor, notes };
}
