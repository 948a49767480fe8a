// The calendar view's rules as plain functions: which events show where, the
// enabled calendars, the month grid, the form's times and the body it sends.
import type { KeyValueStorage } from '../../../lib/page/page-storage';
import {
  isAllDayEvent,
  type CalendarEvent,
  type CalendarGuest,
  type CalendarInfo,
} from '../../../lib/calendar/calendar-events';

export const ENABLED_KEY = 'olvy_calendar_enabled';
export const WEEKDAYS = ['Sun', 'Mon', 'Tue', 'Wed', 'Thu', 'Fri', 'Sat'] as const;
const DAY_MS = 86_400_000;

const two = (n: number) => String(n).padStart(2, '0');

/** "9:00 AM" from hours and minutes. */
export function clockLabel(hours: number, minutes: number): string {
  const suffix = hours < 12 ? 'AM' : 'PM';
  const hour = hours % 12 === 0 ? 12 : hours % 12;
  return `${hour}:${two(minutes)} ${suffix}`;
}

/** Every quarter hour from 6:00 to 23:45. */
export const TIME_OPTIONS: readonly { readonly value: string; readonly label: string }[] = Array.from(
  { length: 72 },
  (_, i) => {
    const hours = 6 + Math.floor(i / 4);
    const minutes = (i % 4) * 15;
    return { value: `${two(hours)}:${two(minutes)}`, label: clockLabel(hours, minutes) };
  },
);

/**
 * The nearest quarter hour as "HH:MM". Never "24:00": past 23:52 the last
 * quarter of the day stands, so the time still names an offered choice.
 */
export function roundToQuarter(date: Date): string {
  let hours = date.getHours();
  let minutes = Math.round(date.getMinutes() / 15) * 15;
  if (minutes === 60) {
    hours += 1;
    minutes = 0;
  }
  if (hours > 23) return '23:45';
  return `${two(hours)}:${two(minutes)}`;
}

/** A start or end text as a date; a bare date is local midnight, not UTC's. */
export function parseEventTime(text: string | undefined): Date | null {
  if (!text) return null;
  const bare = /^(\d{4})-(\d{2})-(\d{2})$/.exec(text);
  const date = bare ? new Date(Number(bare[1]), Number(bare[2]) - 1, Number(bare[3])) : new Date(text);
  return Number.isNaN(date.getTime()) ? null : date;
}

/** "2025-01-05" of a local date. */
export const dateKey = (date: Date) => `${date.getFullYear()}-${two(date.getMonth() + 1)}-${two(date.getDate())}`;

export const sameDay = (a: Date, b: Date) => dateKey(a) === dateKey(b);

/** No calendar enabled shows everything; an event without a calendar always shows. */
export function shownEvents(events: readonly CalendarEvent[], enabled: ReadonlySet<string>): CalendarEvent[] {
  if (enabled.size === 0) return [...events];
  return events.filter((e) => !e.calendar_id || enabled.has(e.calendar_id));
}

/** The events starting on that local date, by start; a multi-day event belongs to its first day only. */
export function eventsOnDay(events: readonly CalendarEvent[], day: Date): CalendarEvent[] {
  const key = dateKey(day);
  return events
    .map((event) => ({ event, start: parseEventTime(event.start) }))
    .filter((e): e is { event: CalendarEvent; start: Date } => e.start !== null && dateKey(e.start) === key)
    .sort((a, b) => a.start.getTime() - b.start.getTime())
    .map((e) => e.event);
}

/** How many events start on each date key. */
export function countsByDay(events: readonly CalendarEvent[]): Map<string, number> {
  const counts = new Map<string, number>();
  for (const event of events) {
    const start = parseEventTime(event.start);
    if (!start) continue;
    const key = dateKey(start);
    counts.set(key, (counts.get(key) ?? 0) + 1);
  }
  return counts;
}

/** The month's cells: nulls before the 1st up to its weekday, then one date per day. */
export function monthCells(month: Date): (Date | null)[] {
  const first = new Date(month.getFullYear(), month.getMonth(), 1);
  const days = new Date(month.getFullYear(), month.getMonth() + 1, 0).getDate();
  const leading: null[] = Array.from({ length: first.getDay() }, () => null);
  return [
    ...leading,
    ...Array.from({ length: days }, (_, i) => new Date(first.getFullYear(), first.getMonth(), i + 1)),
  ];
}

export const monthTitle = (month: Date) => month.toLocaleDateString('en-US', { month: 'long', year: 'numeric' });

/** "Monday, Jan 5". */
export const dayTitle = (day: Date) =>
  day.toLocaleDateString('en-US', { weekday: 'long', month: 'short', day: 'numeric' });

/** The calendar menu button's label. */
export function menuLabel(calendars: readonly CalendarInfo[], enabled: ReadonlySet<string>): string {
  if (calendars.length === 0) return 'Calendars';
  const on = calendars.filter((c) => enabled.has(c.id)).length;
  return on === calendars.length ? `All (${calendars.length})` : `${on}/${calendars.length}`;
}

/** The ids to ask for: only when some, but not all, calendars are enabled. */
export function calendarIdsToRead(
  calendars: readonly CalendarInfo[],
  enabled: ReadonlySet<string>,
): string[] | undefined {
  const on = calendars.filter((c) => enabled.has(c.id)).map((c) => c.id);
  return on.length === 0 || on.length === calendars.length ? undefined : on;
}

/** The stored set when it parses, else every discovered calendar. */
export function loadEnabled(storage: KeyValueStorage, calendars: readonly CalendarInfo[]): Set<string> {
  const text = storage.get(ENABLED_KEY);
  if (text !== null) {
    try {
      const parsed: unknown = JSON.parse(text);
      if (Array.isArray(parsed) && parsed.every((id) => typeof id === 'string')) return new Set(parsed);
    } catch {
      // Unreadable: every calendar counts, as with nothing stored.
    }
  }
  return new Set(calendars.map((c) => c.id));
}

/** Written only when not empty, so clearing every calendar keeps the last choice. */
export function storeEnabled(storage: KeyValueStorage, enabled: ReadonlySet<string>): void {
  if (enabled.size > 0) storage.set(ENABLED_KEY, JSON.stringify([...enabled]));
}

export function toggled(enabled: ReadonlySet<string>, id: string): Set<string> {
  const next = new Set(enabled);
  if (!next.delete(id)) next.add(id);
  return next;
}

/** The fixed window of events read: 30 days back to 90 days ahead of now. */
export function eventWindow(now: number): { from: Date; to: Date } {
  return { from: new Date(now - 30 * DAY_MS), to: new Date(now + 90 * DAY_MS) };
}

export interface EventForm {
  readonly title: string;
  readonly allDay: boolean;
  readonly startDate: string;
  readonly startTime: string;
  readonly endDate: string;
  readonly endTime: string;
  readonly location: string;
  readonly description: string;
  readonly guests: readonly CalendarGuest[];
  readonly calendarId: string;
}

/** The form as it opens: from the event, else from the selected day at the prefill hours. */
export function initialForm(
  event: CalendarEvent | null,
  prefill: { readonly date: Date; readonly hour: number },
  calendars: readonly CalendarInfo[],
): EventForm {
  const start = parseEventTime(event?.start);
  const end = parseEventTime(event?.end);
  const timed = event !== null && !isAllDayEvent(event);
  const startDate = start ? dateKey(start) : dateKey(prefill.date);
  return {
    title: event?.title ?? '',
    allDay: event !== null && isAllDayEvent(event),
    startDate,
    startTime: timed && start ? roundToQuarter(start) : `${two(prefill.hour)}:00`,
    endDate: end ? dateKey(end) : startDate,
    endTime: timed && end ? roundToQuarter(end) : `${two(prefill.hour + 1)}:00`,
    location: event?.location ?? '',
    description: event?.description ?? '',
    guests: event?.guests ?? [],
    calendarId: event?.calendar_id ?? calendars.find((c) => c.is_primary)?.id ?? 'primary',
  };
}

export interface EventBody {
  readonly title: string;
  readonly all_day: boolean;
  readonly location: string;
  readonly description: string;
  readonly calendar_id: string;
  readonly guests: readonly CalendarGuest[];
  readonly start: string;
  readonly end: string;
}

/** What a save sends; an edit keeps the event on its own calendar whatever the selector says. */
export function saveBody(form: EventForm, editing: CalendarEvent | null): EventBody {
  return {
    title: form.title.trim(),
    all_day: form.allDay,
    location: form.location.trim(),
    description: form.description.trim(),
    calendar_id: editing ? (editing.calendar_id ?? 'primary') : form.calendarId,
    guests: form.guests.filter((g) => g.email !== ''),
    start: form.allDay ? form.startDate : `${form.startDate}T${form.startTime}:00`,
    end: form.allDay ? form.endDate : `${form.endDate}T${form.endTime}:00`,
  };
}

/** The list with the guest added, unless that e-mail is there already. */
export function withGuest(guests: readonly CalendarGuest[], guest: CalendarGuest): readonly CalendarGuest[] {
  const email = guest.email.trim().toLowerCase();
  if (email === '' || guests.some((g) => g.email.trim().toLowerCase() === email)) return guests;
  return [...guests, guest];
}

/** Typed text as a guest: only a text holding an at sign is an address. */
export function typedGuest(text: string): CalendarGuest | null {
  const email = text.trim();
  return email.includes('@') ? { name: '', email } : null;
}

/** A horizontal swipe longer than 50 pixels: left shows the next month, right the previous. */
export function swipeStep(dx: number): -1 | 0 | 1 {
  if (dx < -50) return 1;
  if (dx > 50) return -1;
  return 0;
}

/** "All day — Monday, January 5" or "9:00 AM - 10:00 AM — Mon, Jan 5". */
export function timeLine(event: CalendarEvent): string {
  const start = parseEventTime(event.start);
  if (!start) return '';
  if (isAllDayEvent(event)) {
    return `All day — ${start.toLocaleDateString('en-US', { weekday: 'long', month: 'long', day: 'numeric' })}`;
  }
  const end = parseEventTime(event.end);
  const date = start.toLocaleDateString('en-US', { weekday: 'short', month: 'short', day: 'numeric' });
  return `${clockLabel(start.getHours(), start.getMinutes())} - ${end ? clockLabel(end.getHours(), end.getMinutes()) : ''} — ${date}`;
}

/** The row's time: "All day", or the start and, with an end, " - " and the end. */
export function rowTime(event: CalendarEvent): string {
  if (isAllDayEvent(event)) return 'All day';
  const start = parseEventTime(event.start);
  if (!start) return '';
  const end = parseEventTime(event.end);
  const from = clockLabel(start.getHours(), start.getMinutes());
  return end ? `${from} - ${clockLabel(end.getHours(), end.getMinutes())}` : from;
}
