// The widget's header: previous and next around the title, the view switch
// (arrow keys, Home and End move the choice and the focus), and "Today".
import { useRef } from 'react';
import { ChevronLeft, ChevronRight } from 'lucide-react';
import { palette } from '../../../lib/kit';
import { VIEW_LABELS, viewForKey, WIDGET_VIEWS, type WidgetView } from '../hooks/widget-rules';

export interface WidgetHeaderProps {
  readonly view: WidgetView;
  readonly title: string;
  readonly todayVisible: boolean;
  readonly onView: (view: WidgetView) => void;
  readonly onStep: (by: -1 | 1) => void;
  readonly onToday: () => void;
}

export function WidgetHeader({ view, title, todayVisible, onView, onStep, onToday }: WidgetHeaderProps) {
  const radios = useRef(new Map<WidgetView, HTMLButtonElement>());
  const label = VIEW_LABELS[view];
  return (
    <div className="flex flex-wrap items-center gap-2">
      <button type="button" aria-label={`Previous ${label}`} onClick={() => onStep(-1)} className="rounded p-0.5">
        <ChevronLeft size={16} aria-hidden style={{ color: palette.body }} />
      </button>
      <h3
        className="min-w-0 flex-1 truncate text-[12px] font-semibold tracking-wide"
        style={{ color: palette.heading }}
      >
        {title}
      </h3>
      <button type="button" aria-label={`Next ${label}`} onClick={() => onStep(1)} className="rounded p-0.5">
        <ChevronRight size={16} aria-hidden style={{ color: palette.body }} />
      </button>
      <div
        role="radiogroup"
        aria-label="Calendar view"
        className="flex rounded-md p-0.5"
        style={{ border: `1px solid ${palette.border2}` }}
        onKeyDown={(event) => {
          const next = viewForKey(view, event.key);
          if (!next) return;
          event.preventDefault();
          onView(next);
          radios.current.get(next)?.focus();
        }}
      >
        {WIDGET_VIEWS.map((option) => (
          <button
            key={option}
            ref={(element) => {
              if (element) radios.current.set(option, element);
              else radios.current.delete(option);
            }}
            type="button"
            role="radio"
            aria-checked={option === view}
            tabIndex={option === view ? 0 : -1}
            onClick={() => onView(option)}
            className="rounded px-2 py-0.5 text-[11px]"
            style={{
              background: option === view ? palette.surface : 'transparent',
              color: option === view ? palette.heading : palette.muted,
            }}
          >
            {VIEW_LABELS[option]}
          </button>
        ))}
      </div>
      <button
        type="button"
        aria-label="Jump to today"
        disabled={todayVisible}
        onClick={onToday}
        className="rounded-md px-2 py-0.5 text-[11px] disabled:opacity-40"
        style={{ color: palette.body, border: `1px solid ${palette.border2}` }}
      >
        Today
      </button>
    </div>
  );
}
