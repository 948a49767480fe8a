// @vitest-environment node
import { afterAll, describe, expect, it, vi } from 'vitest';
import type { CalendarEvent } from '../../../lib/calendar/calendar-events';
import { memoryStorage } from '../../../test/fakes';
import {
  dayFooter,
  eventBlock,
  fetchRange,
  hourLabel,
  isOnDay,
  isVisible,
  loadView,
  monthGrid,
  rowHeight,
  stepAnchor,
  VIEW_KEY,
  viewForKey,
  widgetTitle,
  type WidgetView,
} from './widget-rules';

// Dates here are read in New York, where clocks change on 2025-03-09 and 2025-11-02.
// The worker outlives this file: the zone goes back after it.
vi.stubEnv('TZ', 'America/New_York');
afterAll(() => vi.unstubAllEnvs());

const on = (y: number, m: number, d: number) => new Date(y, m - 1, d);
const timed = (id: string, start: string, end?: string): CalendarEvent => ({ id, title: id, start, end });

describe('views, ranges and titles', () => {
  it.each([
    [null, 'month'],
    ['year', 'month'],
    ['week', 'week'],
    ['day', 'day'],
  ])('a stored view of %j opens %s', (stored, view) => {
    expect(loadView(memoryStorage(stored === null ? {} : { [VIEW_KEY]: stored }))).toBe(view);
  });

  it.each<[WidgetView, Date, string]>([
    ['month', on(2025, 1, 15), 'JANUARY 2025'],
    ['day', on(2025, 1, 6), 'MONDAY, JAN 6'],
    ['week', on(2025, 1, 1), 'DEC 29, 2024 – JAN 4, 2025'],
    ['week', on(2025, 1, 7), 'JAN 5 – 11, 2025'],
    ['week', on(2025, 2, 1), 'JAN 26 – FEB 1, 2025'],
  ])('titles the %s of %s "%s"', (view, anchor, title) => {
    expect(widgetTitle(view, anchor)).toBe(title);
  });

  it.each<[WidgetView, Date, Date, Date]>([
    ['month', on(2025, 1, 15), on(2024, 12, 25), on(2025, 2, 8)],
    ['week', on(2025, 1, 7), on(2024, 12, 29), on(2025, 1, 19)],
    ['day', on(2025, 1, 6), on(2024, 12, 30), on(2025, 1, 14)],
    // Local midnights across the spring clock change, not 24-hour steps.
    ['month', on(2025, 3, 20), on(2025, 2, 22), on(2025, 4, 8)],
  ])('reads the %s of %s from %s to %s', (view, anchor, start, end) => {
    expect(fetchRange(view, anchor)).toEqual({ start, end });
  });

  it('steps a month to its first, a week by seven days and a day by one', () => {
    expect(stepAnchor('month', on(2025, 1, 31), 1)).toEqual(on(2025, 2, 1));
    expect(stepAnchor('month', on(2025, 3, 31), -1)).toEqual(on(2025, 2, 1));
    expect(stepAnchor('week', on(2025, 1, 31), 1)).toEqual(on(2025, 2, 7));
    expect(stepAnchor('day', on(2025, 11, 2), 1)).toEqual(on(2025, 11, 3));
  });

  it('knows when today is shown', () => {
    expect(isVisible('week', on(2025, 1, 7), on(2025, 1, 11))).toBe(true);
    expect(isVisible('week', on(2025, 1, 7), on(2025, 1, 12))).toBe(false);
    expect(isVisible('month', on(2025, 2, 1), on(2025, 1, 31))).toBe(false);
  });

  it('lays out 42 days from the Sunday on or before the first', () => {
    const days = monthGrid(on(2025, 2, 10));
    expect(days).toHaveLength(42);
    expect(days[0]).toEqual(on(2025, 1, 26));
    expect(days[41]).toEqual(on(2025, 3, 8));
  });

  it.each([
    ['ArrowRight', 'month', 'week'],
    ['ArrowDown', 'day', 'month'],
    ['ArrowLeft', 'month', 'day'],
    ['ArrowUp', 'week', 'month'],
    ['Home', 'day', 'month'],
    ['End', 'month', 'day'],
    ['Enter', 'month', null],
  ])('%s on %s selects %s', (key, view, next) => {
    expect(viewForKey(view as WidgetView, key)).toBe(next);
  });
});

describe('events on days', () => {
  it.each([
    ['an all-day event without an end, on its day', { start: '2025-01-06', is_all_day: true }, on(2025, 1, 6), true],
    ['the same, the day after', { start: '2025-01-06', is_all_day: true }, on(2025, 1, 7), false],
    ['a two-day event, its second day', { start: '2025-01-06', end: '2025-01-08', allDay: true }, on(2025, 1, 7), true],
    ['a two-day event, its end date', { start: '2025-01-06', end: '2025-01-08', allDay: true }, on(2025, 1, 8), false],
    [
      'a timed event past midnight, the next day',
      { start: '2025-01-06T23:30:00', end: '2025-01-07T01:00:00' },
      on(2025, 1, 7),
      true,
    ],
    [
      'a timed event ending at midnight, the next day',
      { start: '2025-01-06T23:00:00', end: '2025-01-07T00:00:00' },
      on(2025, 1, 7),
      false,
    ],
    ['an unreadable start', { start: 'soon' }, on(2025, 1, 6), false],
  ])('%s: %s', (_label, fields, day, expected) => {
    expect(isOnDay({ id: 'e', title: 'e', ...fields }, day)).toBe(expected);
  });
});

describe('event blocks', () => {
  const row = rowHeight('regular');

  it('splits an event over midnight between its two days', () => {
    const late = timed('late', '2025-01-06T23:30:00', '2025-01-07T01:00:00');
    expect(eventBlock(late, on(2025, 1, 6), row, false)).toMatchObject({ top: 23.5 * row, height: row / 2 });
    expect(eventBlock(late, on(2025, 1, 7), row, false)).toMatchObject({ top: 0, height: row });
    expect(eventBlock(late, on(2025, 1, 8), row, false)).toBeNull();
  });

  it.each([
    ['an end before the start', timed('b', '2025-01-06T09:00:00', '2025-01-06T08:00:00'), row / 2],
    ['no end', timed('n', '2025-01-06T09:00:00'), row / 2],
    ['an unreadable end', timed('u', '2025-01-06T09:00:00', 'later'), row / 2],
  ])('draws an event with %s half an hour long', (_label, event, height) => {
    expect(eventBlock(event, on(2025, 1, 6), row, false)?.height).toBe(height);
  });

  it('draws a short event at least 14 pixels high, without times when too short', () => {
    const short = timed('short', '2025-01-06T09:00:00', '2025-01-06T09:10:00');
    expect(eventBlock(short, on(2025, 1, 6), rowHeight('compact'), true)).toMatchObject({ height: 14, timeLine: null });
    const hour = timed('Standup', '2025-01-06T09:00:00', '2025-01-06T10:00:00');
    expect(eventBlock(hour, on(2025, 1, 6), row, true)).toMatchObject({
      timeLine: '9:00 AM – 10:00 AM',
      tooltip: 'Standup · 9:00 AM',
    });
    expect(eventBlock(hour, on(2025, 1, 6), row, false)?.timeLine).toBeNull();
    expect(eventBlock({ ...hour, is_all_day: true }, on(2025, 1, 6), row, true)).toBeNull();
  });

  it('labels hours and sums up a day', () => {
    expect([0, 1, 12, 13].map((h) => hourLabel(h, false))).toEqual(['', '1 AM', '12 PM', '1 PM']);
    expect(hourLabel(13, true)).toBe('1PM');
    const events = [timed('a', '2025-01-06T09:00:00'), { ...timed('b', '2025-01-06'), is_all_day: true }];
    expect(dayFooter(events)).toBe('2 events · 1 all day');
    expect(dayFooter(events.slice(0, 1))).toBe('1 event');
  });
});
