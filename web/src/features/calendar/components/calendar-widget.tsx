// The dashboards' calendar block: the cloud calendar by month, week or day,
// read only. The view choice is remembered; the events keep themselves current.
import { useEffect, useMemo, useState } from 'react';
import { systemClock, type Clock } from '../../../lib/clock';
import { palette } from '../../../lib/kit';
import { pageStorage, type KeyValueStorage } from '../../../lib/page/page-storage';
import { isAllDayEvent } from '../../../lib/calendar/calendar-events';
import { useWidgetEvents } from '../hooks/use-widget-events';
import {
  addDays,
  dayFooter,
  eventsOfDay,
  fetchRange,
  isVisible,
  loadView,
  rowHeight,
  startOfDay,
  stepAnchor,
  VIEW_KEY,
  visibleRange,
  widgetTitle,
  type WidgetView,
} from '../hooks/widget-rules';
import { WidgetEmpty } from './widget-empty';
import { WidgetHeader } from './widget-header';
import { WidgetHourGrid } from './widget-hour-grid';
import { WidgetMonth } from './widget-month';

const NOW_EVERY_MS = 60_000;
const EMPTY_LINE = 'Connect a calendar via the integration button';

export interface CalendarWidgetProps {
  /** The dashboard block; nothing in it changes the widget. */
  readonly config?: unknown;
  readonly size?: string;
  readonly clock?: Clock;
  readonly storage?: KeyValueStorage;
}

/** The current time, refreshed every minute while `live`. */
function useNow(clock: Clock, live: boolean): Date {
  const [now, setNow] = useState(() => new Date(clock.now()));
  useEffect(() => {
    if (!live) return;
    setNow(new Date(clock.now()));
    let timer = clock.setTimeout(function tick() {
      setNow(new Date(clock.now()));
      timer = clock.setTimeout(tick, NOW_EVERY_MS);
    }, NOW_EVERY_MS);
    return () => clock.clearTimeout(timer);
  }, [clock, live]);
  return now;
}

export function CalendarWidget({ size = 'regular', clock = systemClock, storage = pageStorage }: CalendarWidgetProps) {
  const [view, setViewState] = useState<WidgetView>(() => loadView(storage));
  const [anchor, setAnchor] = useState(() => startOfDay(new Date(clock.now())));
  const [chosen, setChosen] = useState<Date | null>(null);
  const now = useNow(clock, view !== 'month');
  const today = startOfDay(now);
  const range = useMemo(() => fetchRange(view, anchor), [view, anchor]);
  const { events, loading, firstError } = useWidgetEvents(range, { clock, storage });
  const compact = size === 'compact';
  const row = rowHeight(size);
  const emptyLine = firstError ?? EMPTY_LINE;

  const setView = (next: WidgetView) => {
    setViewState(next);
    storage.set(VIEW_KEY, next);
  };
  const step = (by: -1 | 1) => {
    setAnchor(stepAnchor(view, anchor, by));
    setChosen(null);
  };
  const openDay = (day: Date) => {
    setAnchor(day);
    setView('day');
  };

  const { start } = visibleRange(view, anchor);
  const days = view === 'week' ? Array.from({ length: 7 }, (_, i) => addDays(start, i)) : [start];
  const dayEvents = view === 'day' ? eventsOfDay(events, anchor) : [];
  const allDay = dayEvents.filter(isAllDayEvent);

  return (
    <div className="flex h-full min-h-0 flex-col gap-2" data-calendar-view={view}>
      <WidgetHeader
        view={view}
        title={widgetTitle(view, anchor)}
        todayVisible={isVisible(view, anchor, today)}
        onView={setView}
        onStep={step}
        onToday={() => {
          setAnchor(today);
          setChosen(null);
        }}
      />
      {loading ? (
        <div
          role="status"
          aria-busy="true"
          className="flex-1 animate-pulse rounded-md"
          style={{ background: palette.surface }}
        >
          <span className="sr-only">Loading events...</span>
        </div>
      ) : view === 'month' ? (
        <WidgetMonth
          anchor={anchor}
          today={today}
          chosen={chosen}
          events={events}
          emptyLine={emptyLine}
          onChoose={setChosen}
        />
      ) : (
        <>
          <WidgetHourGrid
            days={days}
            events={events}
            row={row}
            compact={compact}
            dayView={view === 'day'}
            now={now}
            scrollKey={`${view}:${anchor.getTime()}:${String(loading)}`}
            onOpenDay={openDay}
          />
          {view === 'day' && (
            <div className="flex shrink-0 flex-col gap-0.5 text-[11px]" style={{ color: palette.secondary }}>
              {dayEvents.length === 0 ? (
                <WidgetEmpty line={events.length === 0 ? emptyLine : 'No events'} />
              ) : (
                <>
                  <span>{dayFooter(dayEvents)}</span>
                  {allDay.slice(0, 3).map((event) => (
                    <span key={event.id} className="truncate">
                      {event.title} · All day
                    </span>
                  ))}
                </>
              )}
            </div>
          )}
        </>
      )}
    </div>
  );
}
