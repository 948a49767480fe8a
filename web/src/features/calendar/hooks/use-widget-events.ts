// The widget's events: read whenever the range changes and when the stream
// says something changed, and every five minutes, while signed in, after
// asking the cloud to sync with the provider. Failures keep what is shown.
import { useEffect, useEffectEvent, useState } from 'react';
import type { Clock } from '../../../lib/clock';
import { userMessage } from '../../../lib/cloud/api-error';
import {
  CALENDAR_CHANGED_EVENT,
  fetchCalendarEvents,
  syncCalendar,
  type CalendarEvent,
} from '../../../lib/calendar/calendar-events';
import { SESSION_TOKEN_KEY, type KeyValueStorage } from '../../../lib/page/page-storage';
import type { Range } from './widget-rules';

export const SYNC_EVERY_MS = 300_000;

export interface WidgetEvents {
  readonly events: readonly CalendarEvent[];
  /** True until the first read answered. */
  readonly loading: boolean;
  /** Why the first read failed; later failures keep the events quietly. */
  readonly firstError: string | null;
}

export function useWidgetEvents(range: Range, { clock, storage }: { clock: Clock; storage: KeyValueStorage }) {
  const [events, setEvents] = useState<readonly CalendarEvent[]>([]);
  const [answered, setAnswered] = useState(false);
  const [firstError, setFirstError] = useState<string | null>(null);
  const [bumps, setBumps] = useState(0);
  const from = range.start.getTime();
  const to = range.end.getTime();

  const read = useEffectEvent((isLive: () => boolean) => {
    fetchCalendarEvents(new Date(from), new Date(to)).then(
      (list) => {
        if (!isLive()) return;
        setEvents(list);
        setFirstError(null);
        setAnswered(true);
      },
      (error: unknown) => {
        if (!isLive() || answered) return;
        setFirstError(userMessage(error, "Couldn't load your events. Try again."));
        setAnswered(true);
      },
    );
  });

  useEffect(() => {
    let live = true;
    read(() => live);
    return () => {
      live = false;
    };
  }, [from, to, bumps]);

  useEffect(() => {
    const onChanged = () => setBumps((n) => n + 1);
    window.addEventListener(CALENDAR_CHANGED_EVENT, onChanged);
    return () => window.removeEventListener(CALENDAR_CHANGED_EVENT, onChanged);
  }, []);

  useEffect(() => {
    let live = true;
    let timer = clock.setTimeout(function tick() {
      if (storage.get(SESSION_TOKEN_KEY)) {
        syncCalendar()
          .catch(() => undefined)
          .then(() => {
            if (live) setBumps((n) => n + 1);
          });
      }
      timer = clock.setTimeout(tick, SYNC_EVERY_MS);
    }, SYNC_EVERY_MS);
    return () => {
      live = false;
      clock.clearTimeout(timer);
    };
  }, [clock, storage]);

  return { events, loading: !answered, firstError };
}
