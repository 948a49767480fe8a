// The calendar widget's rules as plain functions: its views and their ranges,
// titles and steps, which events fall on a day, and where a block is drawn.
import type { KeyValueStorage } from '../../../lib/page/page-storage';
import { isAllDayEvent, type CalendarEvent } from '../../../lib/calendar/calendar-events';
import { clockLabel, parseEventTime, sameDay } from './calendar-rules';

export const VIEW_KEY = 'olvy_calendar_view';
export const WIDGET_VIEWS = ['month', 'week', 'day'] as const;
export type WidgetView = (typeof WIDGET_VIEWS)[number];
export const VIEW_LABELS: Record<WidgetView, string> = { month: 'Month', week: 'Week', day: 'Day' };

const HALF_HOUR_MS = 30 * 60_000;
const HOUR_MS = 60 * 60_000;
export const MIN_BLOCK_PX = 14;
/** A block this tall in the day view also shows its times. */
export const TIME_LINE_MIN_PX = 24;

export const rowHeight = (size: string) => (size === 'compact' ? 36 : 44);

export function loadView(storage: KeyValueStorage): WidgetView {
  const stored = storage.get(VIEW_KEY);
  return (WIDGET_VIEWS as readonly string[]).includes(stored ?? '') ? (stored as WidgetView) : 'month';
}

/** Local midnight of the day `days` after `date`'s, whatever the clock change between. */
export const addDays = (date: Date, days: number) =>
  new Date(date.getFullYear(), date.getMonth(), date.getDate() + days);

export const startOfDay = (date: Date) => addDays(date, 0);

export interface Range {
  readonly start: Date;
  readonly end: Date;
}

/** What the view shows: the day, the Sunday-to-Sunday week, or the month. */
export function visibleRange(view: WidgetView, anchor: Date): Range {
  if (view === 'day') return { start: startOfDay(anchor), end: addDays(anchor, 1) };
  if (view === 'week') {
    const sunday = addDays(anchor, -anchor.getDay());
    return { start: sunday, end: addDays(sunday, 7) };
  }
  return {
    start: new Date(anchor.getFullYear(), anchor.getMonth(), 1),
    end: new Date(anchor.getFullYear(), anchor.getMonth() + 1, 1),
  };
}

/** What is read: the visible range and a week either side. */
export function fetchRange(view: WidgetView, anchor: Date): Range {
  const { start, end } = visibleRange(view, anchor);
  return { start: addDays(start, -7), end: addDays(end, 7) };
}

export function isVisible(view: WidgetView, anchor: Date, day: Date): boolean {
  const { start, end } = visibleRange(view, anchor);
  return day >= start && day < end;
}

const monthShort = (date: Date) => date.toLocaleDateString('en-US', { month: 'short' }).toUpperCase();

export function widgetTitle(view: WidgetView, anchor: Date): string {
  if (view === 'month') return anchor.toLocaleDateString('en-US', { month: 'long', year: 'numeric' }).toUpperCase();
  if (view === 'day') {
    const weekday = anchor.toLocaleDateString('en-US', { weekday: 'long' }).toUpperCase();
    return `${weekday}, ${monthShort(anchor)} ${anchor.getDate()}`;
  }
  const { start } = visibleRange('week', anchor);
  const last = addDays(start, 6);
  if (start.getFullYear() !== last.getFullYear()) {
    return `${monthShort(start)} ${start.getDate()}, ${start.getFullYear()} – ${monthShort(last)} ${last.getDate()}, ${last.getFullYear()}`;
  }
  if (start.getMonth() !== last.getMonth()) {
    return `${monthShort(start)} ${start.getDate()} – ${monthShort(last)} ${last.getDate()}, ${last.getFullYear()}`;
  }
  return `${monthShort(start)} ${start.getDate()} – ${last.getDate()}, ${last.getFullYear()}`;
}

/** Previous or next: a month (to its first), seven days or one day. */
export function stepAnchor(view: WidgetView, anchor: Date, by: -1 | 1): Date {
  if (view === 'month') return new Date(anchor.getFullYear(), anchor.getMonth() + by, 1);
  return addDays(anchor, by * (view === 'week' ? 7 : 1));
}

/** The 42 days of the month view, from the Sunday on or before the first. */
export function monthGrid(anchor: Date): Date[] {
  const first = new Date(anchor.getFullYear(), anchor.getMonth(), 1);
  const sunday = addDays(first, -first.getDay());
  return Array.from({ length: 42 }, (_, i) => addDays(sunday, i));
}

/** The end a timed event is drawn to: its own when after its start, else half an hour on. */
function drawnEnd(event: CalendarEvent, start: Date): Date {
  const end = parseEventTime(event.end);
  return end && end > start ? end : new Date(start.getTime() + HALF_HOUR_MS);
}

export function isOnDay(event: CalendarEvent, day: Date): boolean {
  const start = parseEventTime(event.start);
  if (!start) return false;
  const dayStart = startOfDay(day);
  const dayEnd = addDays(day, 1);
  if (isAllDayEvent(event)) {
    const end = parseEventTime(event.end) ?? start;
    return start < dayEnd && (end > dayStart || sameDay(start, day));
  }
  return drawnEnd(event, start) > dayStart && start < dayEnd;
}

/** The day's events by start. */
export function eventsOfDay(events: readonly CalendarEvent[], day: Date): CalendarEvent[] {
  return events
    .filter((e) => isOnDay(e, day))
    .sort((a, b) => (parseEventTime(a.start)?.getTime() ?? 0) - (parseEventTime(b.start)?.getTime() ?? 0));
}

/** Events starting on the day, for the month view's dots and counts. */
export const eventsStartingOn = (events: readonly CalendarEvent[], day: Date) =>
  events.filter((e) => {
    const start = parseEventTime(e.start);
    return start !== null && sameDay(start, day);
  });

export interface EventBlock {
  readonly event: CalendarEvent;
  readonly top: number;
  readonly height: number;
  /** "9:00 AM – 9:30 AM" in the day view when the block is tall enough; else null. */
  readonly timeLine: string | null;
  readonly tooltip: string;
}

const timeOf = (date: Date) => clockLabel(date.getHours(), date.getMinutes());

/** Where a timed event is drawn in a day's column, clipped to the day; null when it is not on it. */
export function eventBlock(event: CalendarEvent, day: Date, row: number, dayView: boolean): EventBlock | null {
  if (isAllDayEvent(event)) return null;
  const start = parseEventTime(event.start);
  if (!start) return null;
  const end = drawnEnd(event, start);
  const dayStart = startOfDay(day);
  const dayEnd = addDays(day, 1);
  if (end <= dayStart || start >= dayEnd) return null;
  const from = start < dayStart ? dayStart : start;
  const to = end > dayEnd ? dayEnd : end;
  const top = ((from.getTime() - dayStart.getTime()) / HOUR_MS) * row;
  const height = Math.max(((to.getTime() - from.getTime()) / HOUR_MS) * row, MIN_BLOCK_PX);
  const ownEnd = parseEventTime(event.end);
  const showTimes = dayView && height >= TIME_LINE_MIN_PX;
  return {
    event,
    top,
    height,
    timeLine: showTimes ? (ownEnd ? `${timeOf(start)} – ${timeOf(ownEnd)}` : timeOf(start)) : null,
    tooltip: `${event.title} · ${timeOf(start)}`,
  };
}

/** The hour grid's label: none at midnight, "1 AM" (or "1AM" when compact). */
export function hourLabel(hour: number, compact: boolean): string {
  if (hour === 0) return '';
  const suffix = hour < 12 ? 'AM' : 'PM';
  const shown = hour % 12 === 0 ? 12 : hour % 12;
  return `${shown}${compact ? '' : ' '}${suffix}`;
}

export const countWords = (n: number, word: string) => `${n} ${word}${n === 1 ? '' : 's'}`;

/** "3 events · 1 all day", or "2 events". */
export function dayFooter(events: readonly CalendarEvent[]): string {
  const allDay = events.filter(isAllDayEvent).length;
  const count = countWords(events.length, 'event');
  return allDay > 0 ? `${count} · ${allDay} all day` : count;
}

/** The view a key on the view switch selects, or null for other keys. */
export function viewForKey(view: WidgetView, key: string): WidgetView | null {
  const index = WIDGET_VIEWS.indexOf(view);
  const count = WIDGET_VIEWS.length;
  switch (key) {
    case 'ArrowRight':
    case 'ArrowDown':
      return WIDGET_VIEWS[(index + 1) % count] ?? null;
    case 'ArrowLeft':
    case 'ArrowUp':
      return WIDGET_VIEWS[(index + count - 1) % count] ?? null;
    case 'Home':
      return WIDGET_VIEWS[0];
    case 'End':
      return WIDGET_VIEWS[count - 1] ?? null;
    default:
      return null;
  }
}
