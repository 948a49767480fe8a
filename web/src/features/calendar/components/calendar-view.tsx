// The calendar: the month with the selected day's events beside it (below it
// when narrow), the calendars that count, and the event dialog.
import { useMemo, useState } from 'react';
import { systemClock, type Clock } from '../../../lib/clock';
import { palette } from '../../../lib/kit';
import { pageStorage, type KeyValueStorage } from '../../../lib/page/page-storage';
import { useWindowWidth } from '../../../lib/page/window-width';
import type { CalendarEvent } from '../../../lib/calendar/calendar-events';
import { countsByDay, eventsOnDay, shownEvents } from '../hooks/calendar-rules';
import { useCalendarData } from '../hooks/use-calendar-data';
import { CalendarHeader } from './calendar-header';
import { DayPanel } from './day-panel';
import { CalendarEventDialog, type DialogMode } from './event-dialog';
import { MonthGrid } from './month-grid';
import { NotConnected } from './not-connected';

/** Below this window width the month takes the narrow layout. */
export const NARROW_MAX_WIDTH = 640;

export interface CalendarViewProps {
  readonly clock?: Clock;
  readonly storage?: KeyValueStorage;
}

interface DialogState {
  readonly mode: DialogMode;
  readonly event: CalendarEvent | null;
  readonly prefillDate: Date;
}

export function CalendarView({ clock = systemClock, storage = pageStorage }: CalendarViewProps) {
  const data = useCalendarData({ clock, storage });
  const narrow = useWindowWidth() < NARROW_MAX_WIDTH;
  const today = useMemo(() => new Date(clock.now()), [clock]);
  const [month, setMonth] = useState(() => new Date(today.getFullYear(), today.getMonth(), 1));
  const [selected, setSelected] = useState(today);
  const [dialog, setDialog] = useState<DialogState | null>(null);

  const shown = useMemo(() => shownEvents(data.events, data.enabled), [data.events, data.enabled]);
  const counts = useMemo(() => countsByDay(shown), [shown]);

  if (data.connection === 'not_connected') return <NotConnected />;

  const calendars = data.calendars ?? [];
  const step = (by: -1 | 1) => setMonth((m) => new Date(m.getFullYear(), m.getMonth() + by, 1));
  const panel = (
    <DayPanel
      day={selected}
      events={eventsOnDay(shown, selected)}
      calendars={calendars}
      onCreate={() => setDialog({ mode: 'create', event: null, prefillDate: selected })}
      onOpen={(event) => setDialog({ mode: 'view', event, prefillDate: selected })}
    />
  );
  return (
    <div className="flex h-full flex-col gap-4 overflow-y-auto p-5" data-layout={narrow ? 'narrow' : 'wide'}>
      <CalendarHeader
        calendars={calendars}
        calendarsError={data.calendarsError}
        enabled={data.enabled}
        onToggle={data.toggle}
        month={month}
        narrow={narrow}
        onStep={step}
      />
      {data.loading && (
        <p role="status" className="text-[12px]" style={{ color: palette.muted }}>
          Loading events...
        </p>
      )}
      {data.connection === 'failed' && data.eventsError && (
        <p role="alert" className="text-[13px]" style={{ color: palette.red }}>
          {data.eventsError}
        </p>
      )}
      <div className={narrow ? 'flex flex-col gap-4' : 'grid grid-cols-[minmax(0,1fr)_300px] gap-5'}>
        <MonthGrid
          month={month}
          today={today}
          selected={selected}
          counts={counts}
          narrow={narrow}
          onSelect={setSelected}
          onStep={step}
        />
        {panel}
      </div>
      {dialog && (
        <CalendarEventDialog
          key={`${dialog.mode}:${dialog.event?.id ?? 'new'}`}
          mode={dialog.mode}
          event={dialog.event}
          prefillDate={dialog.prefillDate}
          calendars={calendars}
          clock={clock}
          onMode={(mode) => setDialog({ ...dialog, mode })}
          onClose={() => setDialog(null)}
          onChanged={data.reload}
        />
      )}
    </div>
  );
}
