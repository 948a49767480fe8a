// A month calendar for the first (or next) run: past days cannot be picked.
import { ChevronLeft, ChevronRight } from 'lucide-react';
import { useEffect, useRef, useState } from 'react';
import { palette, shadows, surfaces } from '../../../lib/kit';

const WEEK = ['Su', 'Mo', 'Tu', 'We', 'Th', 'Fr', 'Sa'];
const sameDay = (a: Date, b: Date) =>
  a.getFullYear() === b.getFullYear() && a.getMonth() === b.getMonth() && a.getDate() === b.getDate();

export function RunDatePicker({
  selected,
  now,
  onPick,
  onClose,
}: {
  readonly selected: Date;
  readonly now: number;
  readonly onPick: (day: Date) => void;
  readonly onClose: () => void;
}) {
  const [month, setMonth] = useState(() => new Date(selected.getFullYear(), selected.getMonth(), 1));
  const box = useRef<HTMLDivElement>(null);
  useEffect(() => {
    const onPress = (event: MouseEvent) => {
      if (box.current && !box.current.contains(event.target as Node)) onClose();
    };
    window.addEventListener('mousedown', onPress);
    return () => window.removeEventListener('mousedown', onPress);
  }, [onClose]);

  const today = new Date(now);
  const startOfToday = new Date(today.getFullYear(), today.getMonth(), today.getDate()).getTime();
  const first = month.getDay();
  const cells = Array.from({ length: 42 }, (_, index) => {
    const day = index - first + 1;
    const date = new Date(month.getFullYear(), month.getMonth(), day);
    return date.getMonth() === month.getMonth() ? date : null;
  });
  const title = month.toLocaleDateString('en-US', { month: 'long', year: 'numeric' });
  const step = (by: number) => setMonth((was) => new Date(was.getFullYear(), was.getMonth() + by, 1));

  return (
    <div
      ref={box}
      role="dialog"
      aria-label="Pick a day"
      className="absolute top-full left-0 z-30 mt-1 w-64 rounded-[10px] p-3"
      style={{
        background: surfaces.dropdown.background,
        boxShadow: shadows.dropdown,
        border: `1px solid ${palette.border2}`,
      }}
    >
      <div className="mb-2 flex items-center justify-between">
        <button type="button" aria-label="Previous month" onClick={() => step(-1)} style={{ color: palette.secondary }}>
          <ChevronLeft size={16} aria-hidden />
        </button>
        <span className="text-sm font-semibold" style={{ color: palette.heading }}>
          {title}
        </span>
        <button type="button" aria-label="Next month" onClick={() => step(1)} style={{ color: palette.secondary }}>
          <ChevronRight size={16} aria-hidden />
        </button>
      </div>
      <div className="grid grid-cols-7 gap-0.5 text-center text-[11px]" style={{ color: palette.muted }}>
        {WEEK.map((day) => (
          <span key={day}>{day}</span>
        ))}
        {cells.map((date, index) =>
          date === null ? (
            <span key={index} />
          ) : (
            <button
              key={index}
              type="button"
              disabled={date.getTime() < startOfToday}
              aria-pressed={sameDay(date, selected)}
              aria-current={sameDay(date, today) ? 'date' : undefined}
              onClick={() => {
                onPick(date);
                onClose();
              }}
              className="h-7 rounded text-xs disabled:opacity-30"
              style={{
                color: palette.body,
                background: sameDay(date, selected) ? palette.accent : undefined,
                border: sameDay(date, today) ? `1px solid ${palette.border2}` : '1px solid transparent',
              }}
            >
              {date.getDate()}
            </button>
          ),
        )}
      </div>
    </div>
  );
}
