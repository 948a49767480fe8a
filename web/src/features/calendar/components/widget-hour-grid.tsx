// The week and day views: 24 hour rows, a column per day with its timed
// events as blocks, the now line in today's column, and the scroll to 8 AM.
import { useLayoutEffect, useRef } from 'react';
import { palette } from '../../../lib/kit';
import { eventColor, type CalendarEvent } from '../../../lib/calendar/calendar-events';
import { sameDay } from '../hooks/calendar-rules';
import { addDays, eventBlock, hourLabel } from '../hooks/widget-rules';

const LABEL_WIDTH = 40;
const SCROLL_HOUR = 8;

export interface WidgetHourGridProps {
  readonly days: readonly Date[];
  readonly events: readonly CalendarEvent[];
  readonly row: number;
  readonly compact: boolean;
  readonly dayView: boolean;
  readonly now: Date;
  /** Changes whenever the grid should scroll back to 8 AM. */
  readonly scrollKey: string;
  readonly onOpenDay?: (day: Date) => void;
}

export function WidgetHourGrid({
  days,
  events,
  row,
  compact,
  dayView,
  now,
  scrollKey,
  onOpenDay,
}: WidgetHourGridProps) {
  const scroller = useRef<HTMLDivElement>(null);
  useLayoutEffect(() => {
    if (scroller.current) scroller.current.scrollTop = SCROLL_HOUR * row;
  }, [scrollKey, row]);
  const columns = `${LABEL_WIDTH}px repeat(${days.length}, minmax(0, 1fr))`;
  return (
    <div className="flex min-h-0 flex-1 flex-col">
      {!dayView && (
        <div className="grid shrink-0" style={{ gridTemplateColumns: columns }}>
          <span />
          {days.map((day) => {
            const weekday = day.toLocaleDateString('en-US', { weekday: 'long' });
            return (
              <button
                key={day.getTime()}
                type="button"
                title={`Open ${weekday} ${day.getDate()} in day view`}
                onClick={() => onOpenDay?.(day)}
                className="flex flex-col items-center py-0.5 text-[10px]"
                style={{ color: sameDay(day, now) ? palette.accent : palette.secondary }}
              >
                <span>{compact ? weekday.slice(0, 2) : weekday.slice(0, 3)}</span>
                <span className="text-[12px] font-semibold">{day.getDate()}</span>
              </button>
            );
          })}
        </div>
      )}
      <div ref={scroller} data-testid="hour-grid" className="min-h-0 flex-1 overflow-y-auto">
        <div className="relative grid" style={{ gridTemplateColumns: columns, height: 24 * row }}>
          <div>
            {Array.from({ length: 24 }, (_, hour) => (
              <div key={hour} className="pr-1 text-right text-[9px]" style={{ height: row, color: palette.muted }}>
                {hourLabel(hour, compact)}
              </div>
            ))}
          </div>
          {days.map((day) => (
            <DayColumn key={day.getTime()} day={day} events={events} row={row} dayView={dayView} now={now} />
          ))}
        </div>
      </div>
    </div>
  );
}

function DayColumn({
  day,
  events,
  row,
  dayView,
  now,
}: {
  readonly day: Date;
  readonly events: readonly CalendarEvent[];
  readonly row: number;
  readonly dayView: boolean;
  readonly now: Date;
}) {
  const blocks = events.flatMap((event) => eventBlock(event, day, row, dayView) ?? []);
  const nowTop = sameDay(day, now) ? ((now.getTime() - addDays(day, 0).getTime()) / 3_600_000) * row : null;
  return (
    <div
      className="relative"
      data-day={day.toDateString()}
      style={{
        borderLeft: `1px solid ${palette.border}`,
        backgroundImage: `repeating-linear-gradient(to bottom, transparent 0, transparent ${row - 1}px, ${palette.border} ${row - 1}px, ${palette.border} ${row}px)`,
      }}
    >
      {blocks.map((block) => (
        <div
          key={block.event.id}
          data-event-block={block.event.id}
          title={block.tooltip}
          className="absolute left-0.5 right-0.5 overflow-hidden rounded px-1 text-[10px] leading-tight"
          style={{
            top: block.top,
            height: block.height,
            background: eventColor(block.event, []),
            color: palette.heading,
          }}
        >
          <div className="truncate">{block.event.title}</div>
          {block.timeLine && <div className="truncate opacity-80">{block.timeLine}</div>}
        </div>
      ))}
      {nowTop !== null && (
        <div
          aria-hidden
          data-now-line
          className="pointer-events-none absolute left-0 right-0"
          style={{ top: nowTop, height: 2, background: palette.red }}
        />
      )}
    </div>
  );
}
