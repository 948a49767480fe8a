// The selected day: its title, "+" for a new event, and its events.
import { Plus } from 'lucide-react';
import { palette } from '../../../lib/kit';
import { eventColor, type CalendarEvent, type CalendarInfo } from '../../../lib/calendar/calendar-events';
import { dayTitle } from '../hooks/calendar-rules';
import { EventRow } from './event-row';

export interface DayPanelProps {
  readonly day: Date;
  readonly events: readonly CalendarEvent[];
  readonly calendars: readonly CalendarInfo[];
  readonly onCreate: () => void;
  readonly onOpen: (event: CalendarEvent) => void;
}

export function DayPanel({ day, events, calendars, onCreate, onOpen }: DayPanelProps) {
  return (
    <section aria-label="Day" className="flex min-w-0 flex-col gap-2">
      <div className="flex items-center justify-between">
        <h3 className="text-[14px] font-semibold" style={{ color: palette.heading }}>
          {dayTitle(day)}
        </h3>
        <button
          type="button"
          aria-label="New event"
          onClick={onCreate}
          className="flex h-7 w-7 items-center justify-center rounded-md"
          style={{ color: palette.body, border: `1px solid ${palette.border2}` }}
        >
          <Plus size={16} aria-hidden />
        </button>
      </div>
      {events.length === 0 ? (
        <p className="text-[13px]" style={{ color: palette.muted }}>
          No events
        </p>
      ) : (
        <ul className="flex flex-col gap-1.5">
          {events.map((event) => (
            <li key={event.id}>
              <EventRow event={event} color={eventColor(event, calendars)} onOpen={() => onOpen(event)} />
            </li>
          ))}
        </ul>
      )}
    </section>
  );
}
