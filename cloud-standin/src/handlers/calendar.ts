// The connected calendar as the cloud serves it: the business tenant's work
// calendar and public holidays, the personal tenant's own calendar, events
// around today, and every change announced on the tenant stream. Nothing
// reaches a calendar provider.
import { isRecord, noContent, objectBody, ok, refuse } from '../http';
import { streamKey, type Standin, type Tenant } from '../state';
import { callerOf, type CallContext, type HandlerTable } from './types';

export const WORK_CALENDAR = 'grace@acme.test';
export const HOLIDAY_CALENDAR = 'en.usa#holiday@group.v.calendar.google.com';
export const PERSONAL_CALENDAR = 'ada@harbour.test';

export interface CalendarRecord {
  readonly id: string;
  readonly name: string;
  readonly color: string;
  readonly is_primary: boolean;
}

export type EventRecord = Record<string, unknown> & { id: string; start: string; calendar_id: string };

export interface CalendarBook {
  readonly calendars: CalendarRecord[];
  readonly events: EventRecord[];
  nextId: number;
}

const two = (n: number) => String(n).padStart(2, '0');
/** A local date, moved by whole days. */
const day = (now: number, offset: number) => {
  const d = new Date(now);
  d.setDate(d.getDate() + offset);
  return `${d.getFullYear()}-${two(d.getMonth() + 1)}-${two(d.getDate())}`;
};
/** A wall time on a local day, as the cloud writes it for the interface's zone. */
const at = (now: number, offset: number, time: string) => new Date(`${day(now, offset)}T${time}:00`).toISOString();

export function businessBook(now: number): CalendarBook {
  const work = { calendar_id: WORK_CALENDAR, calendar_name: 'Work' };
  return {
    calendars: [
      { id: WORK_CALENDAR, name: 'Work', color: '#0b8043', is_primary: true },
      { id: HOLIDAY_CALENDAR, name: 'Holidays', color: '#d50000', is_primary: false },
    ],
    events: [
      {
        id: 'ev-team-sync',
        title: 'Team sync',
        start: at(now, 0, '10:00'),
        end: at(now, 0, '10:30'),
        is_all_day: false,
        color: '#3b82f6',
        status: 'confirmed',
        ...work,
      },
      {
        id: 'ev-office-closed',
        title: 'Office closed',
        start: day(now, 0),
        end: day(now, 1),
        is_all_day: true,
        status: 'confirmed',
        calendar_id: HOLIDAY_CALENDAR,
        calendar_name: 'Holidays',
      },
      {
        id: 'ev-quarterly-review',
        title: 'Quarterly review',
        start: day(now, 1),
        end: day(now, 3),
        is_all_day: true,
        status: 'confirmed',
        ...work,
      },
      {
        id: 'ev-showing-elm',
        title: 'Showing: 12 Elm St',
        start: at(now, 0, '15:00'),
        end: at(now, 0, '15:30'),
        is_all_day: false,
        status: 'requested',
        location: '12 Elm St',
        guest_name: 'Elm Prospect',
        guest_phone: '+16015551234',
        guest_email: 'prospect@elm.test',
        property_name: '12 Elm St',
        ...work,
      },
    ],
    nextId: 1,
  };
}

export function personalBook(now: number): CalendarBook {
  const own = { calendar_id: PERSONAL_CALENDAR, calendar_name: 'Personal' };
  return {
    calendars: [{ id: PERSONAL_CALENDAR, name: 'Personal', color: '#039be5', is_primary: true }],
    events: [
      {
        id: 'ev-dentist',
        title: 'Dentist',
        start: at(now, 0, '09:00'),
        end: at(now, 0, '09:30'),
        is_all_day: false,
        status: 'confirmed',
        ...own,
      },
      {
        id: 'ev-trip',
        title: 'Trip',
        start: day(now, 1),
        end: day(now, 2),
        is_all_day: true,
        status: 'confirmed',
        ...own,
      },
    ],
    nextId: 1,
  };
}

function bookOf(call: CallContext): { book: CalendarBook; tenant: Tenant } {
  const { tenant } = callerOf(call);
  const standin = call.standin;
  if (!standin.calendarConnected) refuse(404, 'No calendar is connected.');
  let book = standin.calendarBooks.get(tenant.id);
  if (!book) {
    book = tenant.type === 'business' ? businessBook(standin.now()) : personalBook(standin.now());
    standin.calendarBooks.set(tenant.id, book);
  }
  return { book, tenant };
}

function announce(standin: Standin, tenant: Tenant, action: string, eventId: string) {
  standin.hub.publish(streamKey(tenant.id, 'tenant'), 'calendar_changed', { action, event_id: eventId });
}

/** A bare date is local midnight; anything else as written. */
const timeOf = (text: string) => new Date(/^\d{4}-\d{2}-\d{2}$/.test(text) ? `${text}T00:00:00` : text).getTime();

function listEvents(call: CallContext) {
  const { book } = bookOf(call);
  const min = call.query.get('time_min');
  const max = call.query.get('time_max');
  const from = min === null ? -Infinity : Date.parse(min);
  const to = max === null ? Infinity : Date.parse(max);
  if (Number.isNaN(from) || Number.isNaN(to)) refuse(400, 'time_min and time_max are ISO times.');
  const ids = call.query.get('calendar_ids');
  const wanted = ids === null || ids === '' ? null : new Set(ids.split(','));
  const events = book.events.filter((event) => {
    if (wanted && !wanted.has(event.calendar_id)) return false;
    const start = timeOf(event.start);
    const end = typeof event.end === 'string' ? timeOf(event.end) : start;
    return start < to && Math.max(end, start) >= from;
  });
  return ok({ events });
}

/** The event fields a write may set, checked. */
function eventFields(body: unknown) {
  const fields = objectBody(body);
  const title = typeof fields.title === 'string' ? fields.title.trim() : '';
  if (title === '') refuse(400, 'An event needs a title.');
  const start = fields.start;
  const end = fields.end;
  if (typeof start !== 'string' || Number.isNaN(timeOf(start))) refuse(400, 'The start is not a date.');
  if (end !== undefined && (typeof end !== 'string' || Number.isNaN(timeOf(end))))
    refuse(400, 'The end is not a date.');
  const guests = Array.isArray(fields.guests) ? fields.guests.filter(isRecord) : [];
  const text = (value: unknown) => (typeof value === 'string' ? value : '');
  return {
    title,
    start,
    end: end as string | undefined,
    is_all_day: fields.all_day === true,
    location: text(fields.location),
    description: text(fields.description),
    guests,
    requested: text(fields.calendar_id),
  };
}

function calendarNamed(book: CalendarBook, id: string): CalendarRecord | undefined {
  if (id === 'primary') return book.calendars.find((c) => c.is_primary);
  return book.calendars.find((c) => c.id === id);
}

function createEvent(call: CallContext) {
  const { book, tenant } = bookOf(call);
  const { requested, ...fields } = eventFields(call.body);
  const calendar = calendarNamed(book, requested || 'primary') ?? refuse(400, 'There is no such calendar.');
  const event: EventRecord = {
    id: `ev-new-${book.nextId++}`,
    ...fields,
    status: 'confirmed',
    calendar_id: calendar.id,
    calendar_name: calendar.name,
  };
  book.events.push(event);
  announce(call.standin, tenant, 'created', event.id);
  return ok(event, 201);
}

function findEvent(book: CalendarBook, call: CallContext): EventRecord {
  return book.events.find((e) => e.id === call.params.eventId) ?? refuse(404, 'There is no such event.');
}

function updateEvent(call: CallContext) {
  const { book, tenant } = bookOf(call);
  const event = findEvent(book, call);
  const { requested, ...fields } = eventFields(call.body);
  // Only an existing calendar named exactly moves the event; "primary" or an unknown id keeps it where it is.
  const target = book.calendars.find((c) => c.id === requested);
  Object.assign(event, fields, target ? { calendar_id: target.id, calendar_name: target.name } : {});
  announce(call.standin, tenant, 'updated', event.id);
  return ok(event);
}

function deleteEvent(call: CallContext) {
  const { book, tenant } = bookOf(call);
  const event = findEvent(book, call);
  const named = call.query.get('calendar_id') ?? 'primary';
  if (calendarNamed(book, named)?.id !== event.calendar_id) refuse(404, 'That calendar has no such event.');
  book.events.splice(book.events.indexOf(event), 1);
  announce(call.standin, tenant, 'deleted', event.id);
  return noContent;
}

function answer(status: 'confirmed' | 'declined', action: string) {
  return (call: CallContext) => {
    const { book, tenant } = bookOf(call);
    const event = findEvent(book, call);
    event.status = status;
    announce(call.standin, tenant, action, event.id);
    return ok(event);
  };
}

export const calendarHandlers: HandlerTable = {
  'calendar.listCalendars': { handle: (call) => ok({ calendars: bookOf(call).book.calendars }) },
  'calendar.listEvents': { handle: listEvents },
  'calendar.createEvent': { handle: createEvent },
  'calendar.updateEvent': { handle: updateEvent },
  'calendar.deleteEvent': { handle: deleteEvent },
  'calendar.approveEvent': { handle: answer('confirmed', 'approved') },
  'calendar.declineEvent': { handle: answer('declined', 'declined') },
  'calendar.sync': { handle: (call) => (bookOf(call), ok({ ok: true })) },
};
