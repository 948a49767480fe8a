// One event in the day panel; a click opens it.
import { palette } from '../../../lib/kit';
import type { CalendarEvent } from '../../../lib/calendar/calendar-events';
import { rowTime } from '../hooks/calendar-rules';

export function EventRow({
  event,
  color,
  onOpen,
}: {
  readonly event: CalendarEvent;
  readonly color: string;
  readonly onOpen: () => void;
}) {
  return (
    <button
      type="button"
      onClick={onOpen}
      className="flex w-full gap-2 rounded-md p-2 text-left"
      style={{ background: palette.surface, border: `1px solid ${palette.border}` }}
    >
      <span aria-hidden className="w-1 shrink-0 rounded" style={{ background: color }} />
      <span className="flex min-w-0 flex-col gap-0.5">
        <span className="truncate text-[13px] font-medium" style={{ color: palette.heading }}>
          {event.title}
        </span>
        <span className="text-[12px]" style={{ color: palette.secondary }}>
          {rowTime(event)}
        </span>
        {event.location && (
          <span className="truncate text-[12px]" style={{ color: palette.muted }}>
            {event.location}
          </span>
        )}
        {event.status === 'requested' && (
          <span className="text-[10px] font-semibold tracking-wide" style={{ color: palette.amber }}>
            PENDING APPROVAL
          </span>
        )}
        {event.calendar_name && (
          <span className="text-[11px]" style={{ color: palette.muted }}>
            {event.calendar_name}
          </span>
        )}
      </span>
    </button>
  );
}
