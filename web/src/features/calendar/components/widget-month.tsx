// The widget's month: 42 days with dots and counts, and the chosen day's
// first four events below.
import { palette } from '../../../lib/kit';
import type { CalendarEvent } from '../../../lib/calendar/calendar-events';
import { sameDay, rowTime } from '../hooks/calendar-rules';
import { countWords, eventsOfDay, eventsStartingOn, monthGrid } from '../hooks/widget-rules';
import { WidgetEmpty } from './widget-empty';

const HEADERS = ['Su', 'Mo', 'Tu', 'We', 'Th', 'Fr', 'Sa'] as const;
const LISTED = 4;

export interface WidgetMonthProps {
  readonly anchor: Date;
  readonly today: Date;
  readonly chosen: Date | null;
  readonly events: readonly CalendarEvent[];
  readonly emptyLine: string;
  readonly onChoose: (day: Date) => void;
}

export function WidgetMonth({ anchor, today, chosen, events, emptyLine, onChoose }: WidgetMonthProps) {
  const inMonth = (day: Date) => day.getMonth() === anchor.getMonth() && day.getFullYear() === anchor.getFullYear();
  const selected = chosen ?? (inMonth(today) ? today : null);
  const listed = selected ? eventsOfDay(events, selected) : [];
  return (
    <div className="flex min-h-0 flex-1 flex-col gap-2 overflow-y-auto">
      <div role="grid" aria-label="Month" className="grid grid-cols-7 gap-0.5 text-center">
        {HEADERS.map((name) => (
          <div key={name} role="columnheader" className="text-[10px] font-semibold" style={{ color: palette.muted }}>
            {name}
          </div>
        ))}
        {monthGrid(anchor).map((day) => {
          const starting = eventsStartingOn(events, day).length;
          const isToday = sameDay(day, today);
          const isSelected = selected !== null && sameDay(day, selected);
          return (
            <button
              key={day.getTime()}
              type="button"
              role="gridcell"
              aria-selected={isSelected}
              aria-current={isToday ? 'date' : undefined}
              title={starting > 1 ? countWords(starting, 'event') : undefined}
              onClick={() => onChoose(day)}
              className="flex flex-col items-center rounded py-0.5 text-[11px]"
              style={{
                color: inMonth(day) ? palette.body : palette.muted,
                opacity: inMonth(day) ? 1 : 0.5,
                background: isSelected ? palette.surface : 'transparent',
                outline: isToday ? `1px solid ${palette.accent}` : undefined,
              }}
            >
              {day.getDate()}
              <span className="flex h-3 items-center gap-0.5" aria-hidden>
                {starting > 0 && <span className="h-1 w-1 rounded-full" style={{ background: palette.accent }} />}
                {starting > 1 && <span className="text-[9px]">{starting}</span>}
              </span>
            </button>
          );
        })}
      </div>
      <div className="flex flex-col gap-1">
        <div className="text-[11px] font-semibold" style={{ color: palette.secondary }}>
          {chosen ? chosen.toLocaleDateString('en-US', { weekday: 'short', month: 'short', day: 'numeric' }) : 'Today'}
        </div>
        {listed.length === 0 ? (
          <WidgetEmpty line={events.length === 0 ? emptyLine : 'No events'} />
        ) : (
          <ul className="flex flex-col gap-1">
            {listed.slice(0, LISTED).map((event) => (
              <li key={event.id} className="flex flex-col rounded px-1.5 py-1" style={{ background: palette.surface }}>
                <span className="truncate text-[12px]" style={{ color: palette.heading }}>
                  {event.title}
                </span>
                <span className="text-[10px]" style={{ color: palette.secondary }}>
                  {rowTime(event)}
                </span>
                {event.location && (
                  <span className="truncate text-[10px]" style={{ color: palette.muted }}>
                    {event.location}
                  </span>
                )}
                {event.status === 'tentative' && (
                  <span className="text-[10px]" style={{ color: palette.amber }}>
                    Pending approval
                  </span>
                )}
              </li>
            ))}
          </ul>
        )}
      </div>
    </div>
  );
}
