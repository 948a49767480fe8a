// The month as a grid of days: counts on the desktop, dots and swipes when narrow.
import { useRef } from 'react';
import { palette } from '../../../lib/kit';
import { dateKey, monthCells, sameDay, swipeStep, WEEKDAYS } from '../hooks/calendar-rules';

export interface MonthGridProps {
  readonly month: Date;
  readonly today: Date;
  readonly selected: Date;
  readonly counts: ReadonlyMap<string, number>;
  readonly narrow: boolean;
  readonly onSelect: (day: Date) => void;
  readonly onStep: (step: -1 | 1) => void;
}

function cellLabel(day: Date, count: number): string {
  const date = day.toLocaleDateString('en-US', { month: 'long', day: 'numeric' });
  if (count === 0) return date;
  return `${date}, ${count} ${count === 1 ? 'event' : 'events'}`;
}

export function MonthGrid({ month, today, selected, counts, narrow, onSelect, onStep }: MonthGridProps) {
  const cells = monthCells(month);
  const rows: (Date | null)[][] = [];
  for (let i = 0; i < cells.length; i += 7) rows.push(cells.slice(i, i + 7));
  const swipeFrom = useRef<number | null>(null);
  const swipe = narrow
    ? {
        onPointerDown: (event: React.PointerEvent) => {
          swipeFrom.current = event.clientX;
        },
        onPointerUp: (event: React.PointerEvent) => {
          if (swipeFrom.current === null) return;
          const step = swipeStep(event.clientX - swipeFrom.current);
          swipeFrom.current = null;
          if (step !== 0) onStep(step);
        },
      }
    : {};
  return (
    <div
      role="grid"
      aria-label="Month"
      className="flex select-none flex-col gap-1"
      style={{ touchAction: 'pan-y' }}
      {...swipe}
    >
      <div role="row" className="grid grid-cols-7 gap-1">
        {WEEKDAYS.map((name) => (
          <div
            key={name}
            role="columnheader"
            aria-label={name}
            className="py-1 text-center text-[11px] font-semibold"
            style={{ color: palette.muted }}
          >
            {narrow ? name[0] : name}
          </div>
        ))}
      </div>
      {rows.map((row, index) => (
        <div key={index} role="row" className="grid grid-cols-7 gap-1">
          {row.map((day, column) => {
            if (!day) return <div key={`empty-${column}`} role="gridcell" aria-hidden />;
            const count = counts.get(dateKey(day)) ?? 0;
            const isToday = sameDay(day, today);
            const isSelected = sameDay(day, selected);
            return (
              <button
                key={dateKey(day)}
                type="button"
                role="gridcell"
                aria-label={cellLabel(day, count)}
                aria-selected={isSelected}
                aria-current={isToday ? 'date' : undefined}
                onClick={() => onSelect(day)}
                className={`flex flex-col items-center rounded-md ${narrow ? 'gap-0.5 py-1' : 'min-h-[64px] gap-1 p-1.5'}`}
                style={{
                  background: isSelected ? palette.surface : 'transparent',
                  border: `1px solid ${isSelected ? palette.border2 : palette.border}`,
                }}
              >
                <span
                  className="flex h-6 w-6 items-center justify-center rounded-full text-[12px]"
                  style={{
                    background: isToday ? palette.accent : 'transparent',
                    color: isToday ? palette.page : palette.body,
                  }}
                >
                  {day.getDate()}
                </span>
                {count > 0 &&
                  (narrow ? (
                    <span aria-hidden className="h-1.5 w-1.5 rounded-full" style={{ background: palette.accent }} />
                  ) : (
                    <span aria-hidden className="text-[11px]" style={{ color: palette.secondary }}>
                      {count}
                    </span>
                  ))}
              </button>
            );
          })}
        </div>
      ))}
    </div>
  );
}
