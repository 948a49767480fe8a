// @vitest-environment node
import { afterAll, describe, expect, it, vi } from 'vitest';
import { eventColor, type CalendarEvent, type CalendarInfo } from '../../../lib/calendar/calendar-events';
import { memoryStorage } from '../../../test/fakes';
import {
  calendarIdsToRead,
  countsByDay,
  ENABLED_KEY,
  eventsOnDay,
  initialForm,
  loadEnabled,
  menuLabel,
  monthCells,
  roundToQuarter,
  rowTime,
  saveBody,
  shownEvents,
  storeEnabled,
  swipeStep,
  timeLine,
  TIME_OPTIONS,
  toggled,
  typedGuest,
  withGuest,
} from './calendar-rules';

// Dates here are read in New York, where a bare date parsed as UTC would fall on the day before.
// The worker outlives this file: the zone goes back after it.
vi.stubEnv('TZ', 'America/New_York');
afterAll(() => vi.unstubAllEnvs());

const calendars: CalendarInfo[] = [
  { id: 'work', name: 'Work', color: '#0b8043', is_primary: true },
  { id: 'home', name: 'Home', color: '#d50000' },
];
const event = (fields: Partial<CalendarEvent> & { id: string }): CalendarEvent => ({
  title: fields.id,
  start: '2025-01-06T10:00:00',
  ...fields,
});

describe('times', () => {
  it.each([
    ['10:52', '10:45'],
    ['10:53', '11:00'],
    ['10:07', '10:00'],
    ['10:08', '10:15'],
    ['23:52', '23:45'],
    ['23:55', '23:45'],
    ['00:00', '00:00'],
  ])('rounds %s to %s', (time, rounded) => {
    expect(roundToQuarter(new Date(`2025-01-06T${time}:00`))).toBe(rounded);
  });

  it('offers 72 quarter hours from 6:00 AM to 11:45 PM', () => {
    expect(TIME_OPTIONS).toHaveLength(72);
    expect(TIME_OPTIONS[0]).toEqual({ value: '06:00', label: '6:00 AM' });
    expect(TIME_OPTIONS[24]).toEqual({ value: '12:00', label: '12:00 PM' });
    expect(TIME_OPTIONS.at(-1)).toEqual({ value: '23:45', label: '11:45 PM' });
  });

  it('writes the row and the dialog time lines', () => {
    const timed = event({ id: 't', start: '2025-01-05T09:00:00', end: '2025-01-05T10:30:00' });
    expect(rowTime(timed)).toBe('9:00 AM - 10:30 AM');
    expect(rowTime({ ...timed, end: undefined })).toBe('9:00 AM');
    expect(timeLine(timed)).toBe('9:00 AM - 10:30 AM — Sun, Jan 5');
    const allDay = event({ id: 'a', start: '2025-01-05', is_all_day: true });
    expect(rowTime(allDay)).toBe('All day');
    expect(timeLine(allDay)).toBe('All day — Sunday, January 5');
  });
});

describe('which events show where', () => {
  it.each([
    ['a colour of its own', { color: '#ff0000', calendar_id: 'work' }, '#ff0000'],
    ['the default blue, so its calendar colour', { color: '#3b82f6', calendar_id: 'work' }, '#0b8043'],
    ['no colour, so its calendar colour', { calendar_id: 'home' }, '#d50000'],
    ['the default blue and an unknown calendar', { color: '#3b82f6', calendar_id: 'gone' }, '#3b82f6'],
  ])('an event with %s is drawn %s', (_label, fields, colour) => {
    expect(eventColor(event({ id: 'e', ...fields }), calendars)).toBe(colour);
  });

  it('shows every event with no calendar enabled, and events without a calendar always', () => {
    const events = [
      event({ id: 'w', calendar_id: 'work' }),
      event({ id: 'h', calendar_id: 'home' }),
      event({ id: 'n' }),
    ];
    expect(shownEvents(events, new Set()).map((e) => e.id)).toEqual(['w', 'h', 'n']);
    expect(shownEvents(events, new Set(['home'])).map((e) => e.id)).toEqual(['h', 'n']);
  });

  it('puts an event on the local day it starts, sorted, and counts a long one on its first day only', () => {
    const events = [
      event({ id: 'late', start: '2025-01-05T15:00:00' }),
      event({ id: 'trip', start: '2025-01-05', end: '2025-01-08', is_all_day: true }),
      event({ id: 'early', start: '2025-01-05T08:00:00-05:00' }),
      event({ id: 'utc-evening', start: '2025-01-06T02:00:00Z' }),
    ];
    expect(eventsOnDay(events, new Date(2025, 0, 5)).map((e) => e.id)).toEqual([
      'trip',
      'early',
      'late',
      'utc-evening',
    ]);
    expect(eventsOnDay(events, new Date(2025, 0, 6))).toEqual([]);
    expect(Object.fromEntries(countsByDay(events))).toEqual({ '2025-01-05': 4 });
  });

  it('lays a month out from its first weekday', () => {
    const cells = monthCells(new Date(2025, 0, 1));
    expect(cells.slice(0, 4).map((c) => c?.getDate() ?? null)).toEqual([null, null, null, 1]);
    expect(cells.filter(Boolean)).toHaveLength(31);
  });

  it.each([
    [-51, 1],
    [-50, 0],
    [51, -1],
    [10, 0],
  ])('a swipe of %i px steps %i months', (dx, step) => {
    expect(swipeStep(dx)).toBe(step);
  });
});

describe('enabled calendars', () => {
  it.each([
    ['nothing stored', {}, ['work', 'home']],
    ['unreadable text', { [ENABLED_KEY]: '[work' }, ['work', 'home']],
    ['a list of non-texts', { [ENABLED_KEY]: '[1,2]' }, ['work', 'home']],
    ['a stored choice', { [ENABLED_KEY]: '["home"]' }, ['home']],
  ])('with %s enables %j', (_label, stored, ids) => {
    expect([...loadEnabled(memoryStorage(stored), calendars)]).toEqual(ids);
  });

  it('keeps the last non-empty choice stored when every calendar is cleared', () => {
    const storage = memoryStorage();
    let enabled = toggled(new Set(['work', 'home']), 'work');
    storeEnabled(storage, enabled);
    enabled = toggled(enabled, 'home');
    storeEnabled(storage, enabled);
    expect(enabled.size).toBe(0);
    expect(storage.get(ENABLED_KEY)).toBe('["home"]');
  });

  it.each([
    [['work', 'home'], undefined, 'All (2)'],
    [[], undefined, '0/2'],
    [['home'], ['home'], '1/2'],
  ])('with %j enabled reads %j and labels the menu %s', (on, ids, label) => {
    expect(calendarIdsToRead(calendars, new Set(on))).toEqual(ids);
    expect(menuLabel(calendars, new Set(on))).toBe(label);
  });

  it('labels the menu "Calendars" while none is known', () => {
    expect(menuLabel([], new Set())).toBe('Calendars');
  });
});

describe('the event form', () => {
  const prefill = { date: new Date(2025, 0, 5), hour: 9 };

  it('opens a new event on the selected day at 9 to 10 on the primary calendar', () => {
    expect(initialForm(null, prefill, calendars)).toMatchObject({
      startDate: '2025-01-05',
      startTime: '09:00',
      endDate: '2025-01-05',
      endTime: '10:00',
      calendarId: 'work',
      allDay: false,
    });
    expect(initialForm(null, prefill, []).calendarId).toBe('primary');
  });

  it('opens an event at its quarter hours', () => {
    const form = initialForm(
      event({ id: 'e', start: '2025-01-07T10:52:00', end: '2025-01-07T11:53:00', calendar_id: 'home' }),
      prefill,
      calendars,
    );
    expect(form).toMatchObject({ startDate: '2025-01-07', startTime: '10:45', endTime: '12:00', calendarId: 'home' });
  });

  it('sends wall times, or bare dates for an all-day event', () => {
    const form = initialForm(null, prefill, calendars);
    expect(saveBody({ ...form, title: ' Lunch ', location: ' Cafe ' }, null)).toEqual({
      title: 'Lunch',
      all_day: false,
      location: 'Cafe',
      description: '',
      calendar_id: 'work',
      guests: [],
      start: '2025-01-05T09:00:00',
      end: '2025-01-05T10:00:00',
    });
    expect(saveBody({ ...form, allDay: true }, null)).toMatchObject({ start: '2025-01-05', end: '2025-01-05' });
  });

  it('keeps an edited event on its own calendar whatever the selector says', () => {
    const form = { ...initialForm(null, prefill, calendars), calendarId: 'home' };
    expect(saveBody(form, event({ id: 'e', calendar_id: 'work' })).calendar_id).toBe('work');
    expect(saveBody(form, event({ id: 'e' })).calendar_id).toBe('primary');
  });

  it('adds a typed guest only with an at sign, and never twice', () => {
    expect(typedGuest('bob')).toBeNull();
    const bob = typedGuest(' bob@x.io ');
    expect(bob).toEqual({ name: '', email: 'bob@x.io' });
    const once = withGuest([], bob!);
    expect(once).toHaveLength(1);
    expect(withGuest(once, { name: 'Bob', email: 'BOB@x.io' })).toBe(once);
  });
});
