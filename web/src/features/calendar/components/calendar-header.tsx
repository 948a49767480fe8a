// The title, the menu of calendars that count, and the month's title with its
// previous and next buttons (the title alone when narrow).
import { useRef, useState } from 'react';
import { Check, ChevronDown, ChevronLeft, ChevronRight } from 'lucide-react';
import { palette } from '../../../lib/kit';
import { useOutsidePress } from '../../../lib/page/outside-press';
import type { CalendarInfo } from '../../../lib/calendar/calendar-events';
import { menuLabel, monthTitle } from '../hooks/calendar-rules';
import { panelStyle } from './form-look';

export interface CalendarHeaderProps {
  readonly calendars: readonly CalendarInfo[];
  readonly calendarsError: string | null;
  readonly enabled: ReadonlySet<string>;
  readonly onToggle: (calendarId: string) => void;
  readonly month: Date;
  readonly narrow: boolean;
  readonly onStep: (step: -1 | 1) => void;
}

export function CalendarHeader({
  calendars,
  calendarsError,
  enabled,
  onToggle,
  month,
  narrow,
  onStep,
}: CalendarHeaderProps) {
  const [open, setOpen] = useState(false);
  const menuRef = useRef<HTMLDivElement>(null);
  useOutsidePress([menuRef], () => setOpen(false), open);
  const title = (
    <h2 className="min-w-[150px] text-center text-[15px] font-semibold" style={{ color: palette.heading }}>
      {monthTitle(month)}
    </h2>
  );
  return (
    <header className="flex flex-wrap items-center gap-3">
      <h1 className="text-xl font-semibold" style={{ color: palette.heading }}>
        Calendar
      </h1>
      <div ref={menuRef} className="relative">
        <button
          type="button"
          aria-haspopup="menu"
          aria-expanded={open}
          onClick={() => setOpen((was) => !was)}
          className="flex items-center gap-1 rounded-md px-2.5 py-1 text-[13px]"
          style={{ color: palette.body, border: `1px solid ${palette.border2}` }}
        >
          {menuLabel(calendars, enabled)}
          <ChevronDown size={14} aria-hidden />
        </button>
        {open && (
          <div
            role="menu"
            aria-label="Calendars"
            className="absolute left-0 top-full z-20 mt-1 flex w-[280px] flex-col gap-1 rounded-lg p-2"
            style={panelStyle}
          >
            <div className="px-1 pb-1 text-[12px] font-semibold" style={{ color: palette.muted }}>
              Calendars
            </div>
            {calendars.length === 0 ? (
              <p className="px-1 text-[13px]" style={{ color: palette.secondary }}>
                {calendarsError ?? 'No calendars discovered yet. Connect Google Calendar in Integrations.'}
              </p>
            ) : (
              calendars.map((c) => (
                <button
                  key={c.id}
                  type="button"
                  role="menuitemcheckbox"
                  aria-checked={enabled.has(c.id)}
                  onClick={() => onToggle(c.id)}
                  className="flex items-center gap-2 rounded px-1 py-1 text-left text-[13px]"
                  style={{ color: palette.body }}
                >
                  <span
                    aria-hidden
                    className="flex h-4 w-4 items-center justify-center rounded"
                    style={{ background: enabled.has(c.id) ? c.color : 'transparent', border: `1px solid ${c.color}` }}
                  >
                    {enabled.has(c.id) && <Check size={12} />}
                  </span>
                  {c.name}
                </button>
              ))
            )}
          </div>
        )}
      </div>
      <div className="ml-auto flex items-center gap-1">
        {narrow ? (
          title
        ) : (
          <>
            <button type="button" aria-label="Previous month" onClick={() => onStep(-1)} className="rounded p-1">
              <ChevronLeft size={18} aria-hidden style={{ color: palette.body }} />
            </button>
            {title}
            <button type="button" aria-label="Next month" onClick={() => onStep(1)} className="rounded p-1">
              <ChevronRight size={18} aria-hidden style={{ color: palette.body }} />
            </button>
          </>
        )}
      </div>
    </header>
  );
}
