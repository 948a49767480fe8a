// The cloud calendar as the calendar view and the calendar widget share it:
// the records, their colour, and the reads and sync they both make.
import { directApi } from '../cloud/api';

/** Raised by the tenant stream when an event changed anywhere. */
export const CALENDAR_CHANGED_EVENT = 'olvy-calendar-changed';
/** The cloud's default event colour; an event in it takes its calendar's. */
export const DEFAULT_EVENT_COLOR = '#3b82f6';

export interface CalendarInfo {
  readonly id: string;
  readonly name: string;
  readonly color?: string;
  readonly is_primary?: boolean;
}

export interface CalendarGuest {
  readonly name: string;
  readonly email: string;
}

export interface CalendarEvent {
  readonly id: string;
  readonly title: string;
  readonly start: string;
  readonly end?: string;
  readonly is_all_day?: boolean;
  /** Some sources name the all-day flag this way. */
  readonly allDay?: boolean;
  readonly location?: string;
  readonly description?: string;
  readonly calendar_id?: string;
  readonly calendar_name?: string;
  readonly color?: string;
  readonly status?: string;
  readonly guests?: readonly CalendarGuest[];
  readonly guest_name?: string;
  readonly guest_phone?: string;
  readonly guest_email?: string;
  readonly property_name?: string;
}

const isRecord = (value: unknown): value is Record<string, unknown> => typeof value === 'object' && value !== null;

function listOf(answer: unknown, field: string): Record<string, unknown>[] {
  const list = isRecord(answer) ? answer[field] : undefined;
  return Array.isArray(list) ? list.filter(isRecord) : [];
}

/** The calendars of an answer; entries without an id are dropped. */
export function readCalendars(answer: unknown): CalendarInfo[] {
  return listOf(answer, 'calendars')
    .filter((c) => typeof c.id === 'string' && c.id !== '')
    .map((c) => ({ ...c, name: typeof c.name === 'string' ? c.name : String(c.id) }) as CalendarInfo);
}

/** The events of an answer; entries without an id or a start are dropped. */
export function readEvents(answer: unknown): CalendarEvent[] {
  return listOf(answer, 'events')
    .filter((e) => typeof e.id === 'string' && typeof e.start === 'string')
    .map((e) => ({ ...e, title: typeof e.title === 'string' ? e.title : '' }) as CalendarEvent);
}

export function eventColor(event: CalendarEvent, calendars: readonly CalendarInfo[]): string {
  if (event.color && event.color !== DEFAULT_EVENT_COLOR) return event.color;
  return calendars.find((c) => c.id === event.calendar_id)?.color ?? DEFAULT_EVENT_COLOR;
}

/** Both spellings of the all-day flag count. */
export const isAllDayEvent = (event: CalendarEvent) => event.is_all_day === true || event.allDay === true;

/** A prospect asking to view a property. */
export const isShowingRequest = (event: CalendarEvent) => event.status === 'requested' || event.status === 'tentative';

export async function fetchCalendars(): Promise<CalendarInfo[]> {
  return readCalendars(await directApi.calendar.listCalendars());
}

export async function fetchCalendarEvents(from: Date, to: Date, calendarIds?: readonly string[]) {
  const answer = await directApi.calendar.listEvents({
    timeMin: from.toISOString(),
    timeMax: to.toISOString(),
    calendarIds,
  });
  return readEvents(answer);
}

/** Asks the cloud to catch up with the calendar provider. */
export async function syncCalendar(): Promise<void> {
  await directApi.calendar.sync();
}
