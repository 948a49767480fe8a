// The view's calendars and events: the calendars first, then the events of the
// fixed window, read again when the enabled count changes, when the stream says
// something changed and after each write; never once the cloud says the
// calendar is not connected.
import { useEffect, useEffectEvent, useState } from 'react';
import type { Clock } from '../../../lib/clock';
import { ApiError, userMessage } from '../../../lib/cloud/api-error';
import {
  CALENDAR_CHANGED_EVENT,
  fetchCalendarEvents,
  fetchCalendars,
  type CalendarEvent,
  type CalendarInfo,
} from '../../../lib/calendar/calendar-events';
import type { KeyValueStorage } from '../../../lib/page/page-storage';
import { calendarIdsToRead, eventWindow, loadEnabled, storeEnabled, toggled } from './calendar-rules';

export type CalendarConnection = 'ok' | 'not_connected' | 'failed';

const isNotFound = (error: unknown) => error instanceof ApiError && error.status === 404;

export interface CalendarData {
  /** Null until the first answer. */
  readonly calendars: readonly CalendarInfo[] | null;
  /** Why the calendars could not be read, other than "not connected". */
  readonly calendarsError: string | null;
  readonly enabled: ReadonlySet<string>;
  readonly events: readonly CalendarEvent[];
  readonly connection: CalendarConnection;
  /** Why the last events read failed; the events before it stay. */
  readonly eventsError: string | null;
  readonly loading: boolean;
  readonly toggle: (calendarId: string) => void;
  readonly reload: () => void;
}

export function useCalendarData({ clock, storage }: { clock: Clock; storage: KeyValueStorage }): CalendarData {
  const [calendars, setCalendars] = useState<readonly CalendarInfo[] | null>(null);
  const [calendarsError, setCalendarsError] = useState<string | null>(null);
  const [enabled, setEnabled] = useState<ReadonlySet<string>>(() => new Set());
  const [events, setEvents] = useState<readonly CalendarEvent[]>([]);
  const [connection, setConnection] = useState<CalendarConnection>('ok');
  const [eventsError, setEventsError] = useState<string | null>(null);
  const [bumps, setBumps] = useState(0);
  const [answered, setAnswered] = useState<string | null>(null);

  useEffect(() => {
    let live = true;
    fetchCalendars().then(
      (list) => {
        if (!live) return;
        setCalendars(list);
        setEnabled(loadEnabled(storage, list));
      },
      (error: unknown) => {
        if (!live) return;
        if (isNotFound(error)) setConnection('not_connected');
        else setCalendarsError(userMessage(error));
        setCalendars([]);
        setEnabled(loadEnabled(storage, []));
      },
    );
    return () => {
      live = false;
    };
  }, [storage]);

  useEffect(() => {
    const onChanged = () => setBumps((n) => n + 1);
    window.addEventListener(CALENDAR_CHANGED_EVENT, onChanged);
    return () => window.removeEventListener(CALENDAR_CHANGED_EVENT, onChanged);
  }, []);

  const request = calendars === null || connection === 'not_connected' ? null : `${enabled.size}:${bumps}`;

  const read = useEffectEvent((key: string, isLive: () => boolean) => {
    const { from, to } = eventWindow(clock.now());
    fetchCalendarEvents(from, to, calendarIdsToRead(calendars ?? [], enabled)).then(
      (list) => {
        if (!isLive()) return;
        setEvents(list);
        setConnection('ok');
        setEventsError(null);
        setAnswered(key);
      },
      (error: unknown) => {
        if (!isLive()) return;
        if (isNotFound(error)) {
          setConnection('not_connected');
        } else {
          setConnection('failed');
          setEventsError(userMessage(error, "Couldn't load your events. Try again."));
        }
        setAnswered(key);
      },
    );
  });

  useEffect(() => {
    if (request === null) return;
    let live = true;
    read(request, () => live);
    return () => {
      live = false;
    };
  }, [request]);

  const toggle = (calendarId: string) => {
    const next = toggled(enabled, calendarId);
    setEnabled(next);
    storeEnabled(storage, next);
  };

  return {
    calendars,
    calendarsError,
    enabled,
    events,
    connection,
    eventsError,
    loading: calendars === null || (request !== null && answered !== request),
    toggle,
    reload: () => setBumps((n) => n + 1),
  };
}
