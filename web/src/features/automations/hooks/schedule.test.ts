// @vitest-environment node
import { afterAll, describe, expect, it, vi } from 'vitest';
import {
  buildSchedule,
  hourFromTyped,
  isPast,
  minuteFromTyped,
  ordinalSuffix,
  proposedRun,
  readSchedule,
  REPEAT_OPTIONS,
  timeText,
  toAm,
  toPm,
  type Repeat,
} from './schedule';

// Every date here is New York time, as the machine's time zone.
// The worker outlives this file: the zone goes back after it.
vi.stubEnv('TZ', 'America/New_York');
afterAll(() => vi.unstubAllEnvs());

const JAN_22 = new Date(2025, 0, 22); // a Wednesday

describe('the schedule model', () => {
  it('offers the seven repeats in order', () => {
    expect(REPEAT_OPTIONS.map((o) => `${o.value}:${o.label}`)).toEqual([
      "none:Don't repeat",
      '15min:Every 15 min',
      'hour:Every hour',
      'day:Every day',
      'week:Every week',
      '2week:Every 2 weeks',
      'month:Every month',
    ]);
  });

  it.each<[Repeat, string, string]>([
    ['none', '30 14 22 1 *', 'Once on Jan 22 at 2:30 PM'],
    ['15min', '*/15 * * * *', 'Every 15 min starting Jan 22 at 2:30 PM'],
    ['hour', '30 * * * *', 'Every hour at :30 starting Jan 22 at 2:30 PM'],
    ['day', '30 14 * * *', 'Daily at 2:30 PM'],
    ['week', '30 14 * * 3', 'Weekly on Wed at 2:30 PM'],
    ['2week', '30 14 * * 3', 'Every 2 weeks on Wed at 2:30 PM'],
    ['month', '30 14 22 * *', 'Monthly on the 22nd at 2:30 PM'],
  ])('builds "%s" on Jan 22 at 14:30 as %s, "%s"', (repeat, cron, description) => {
    expect(buildSchedule(JAN_22, 14, 30, repeat)).toEqual({ cron, description });
  });

  it('writes the hour minute with two digits and no leading zeros elsewhere', () => {
    expect(buildSchedule(new Date(2025, 1, 3), 7, 5, 'hour')).toEqual({
      cron: '5 * * * *',
      description: 'Every hour at :05 starting Feb 3 at 7:05 AM',
    });
    expect(buildSchedule(new Date(2025, 1, 3), 0, 0, 'none').cron).toBe('0 0 3 2 *');
  });

  it.each([
    [0, 0, '12 AM'],
    [9, 0, '9 AM'],
    [21, 30, '9:30 PM'],
    [12, 5, '12:05 PM'],
  ])('reads %i:%i as "%s"', (hour, minute, text) => {
    expect(timeText(hour, minute)).toBe(text);
  });

  it.each([
    [1, 'st'],
    [2, 'nd'],
    [3, 'rd'],
    [4, 'th'],
    [11, 'th'],
    [12, 'th'],
    [13, 'th'],
    [21, 'st'],
    [22, 'nd'],
    [23, 'rd'],
    [31, 'st'],
  ])('gives day %i the suffix "%s"', (day, suffix) => {
    expect(ordinalSuffix(day)).toBe(suffix);
  });

  it.each<[string | null, string | null, string | null, Partial<ReturnType<typeof readSchedule>>]>([
    ['30 14 * * *', null, null, { repeat: 'day', hour: 14, minute: 30 }],
    ['*/15 * * * *', null, null, { repeat: '15min', hour: 9, minute: 0 }],
    ['30 0 * * *', null, null, { repeat: 'day', hour: 0, minute: 30 }],
    ['0 * * * *', null, null, { repeat: 'hour', hour: 0, minute: 0 }],
    ['0 9 * * 1', 'Every 2 weeks on Mon at 9 AM', null, { repeat: '2week', hour: 9 }],
    ['0 9 * * 1', 'Weekly on Mon at 9 AM', null, { repeat: 'week' }],
    ['0 9 5 * *', null, null, { repeat: 'month' }],
    ['0 9 5 1 *', null, null, { repeat: 'none' }],
    [null, null, null, { repeat: 'week', hour: 9, minute: 0, date: null }],
  ])('reads cron %j (%j) as %o', (cron, description, next, expected) => {
    expect(readSchedule(cron, description, next)).toMatchObject(expected);
  });

  it('lets a next run win over the cron hour', () => {
    const read = readSchedule('30 14 * * *', null, '2025-01-23T15:45:00Z');
    expect(read).toMatchObject({ repeat: 'day', hour: 10, minute: 45 });
    expect(read.date?.getDate()).toBe(23);
  });

  it.each([
    ['0', 9, 1],
    ['13', 14, 12],
    ['13', 9, 0],
    ['12', 9, 0],
    ['5', 14, 17],
    ['12', 14, 12],
    ['', 14, 13],
  ])('reads the hour field "%s" in the half of %i as %i', (typed, current, hour) => {
    expect(hourFromTyped(typed, current)).toBe(hour);
  });

  it.each([
    ['75', 59],
    ['', 0],
    ['07', 7],
  ])('reads the minute field "%s" as %i', (typed, minute) => {
    expect(minuteFromTyped(typed)).toBe(minute);
  });

  it('moves between the halves of the day only when there is somewhere to go', () => {
    expect([toAm(14), toPm(14), toAm(2), toPm(2), toAm(12), toPm(0)]).toEqual([2, 14, 2, 14, 0, 12]);
  });

  it('proposes a quarter of an hour on, over midnight and over the clocks going forward', () => {
    const late = new Date(2025, 0, 22, 23, 50).getTime();
    const next = proposedRun(late);
    expect([next.date.getDate(), next.hour, next.minute]).toEqual([23, 0, 5]);
    expect(isPast(next.date, next.hour, next.minute, late)).toBe(false);

    const springForward = new Date(2025, 2, 9, 1, 50).getTime();
    const after = proposedRun(springForward);
    expect([after.date.getDate(), after.hour, after.minute]).toEqual([9, 3, 5]);
    expect(isPast(after.date, after.hour, after.minute, springForward)).toBe(false);
  });

  it('calls a run a minute ago past and one this minute not', () => {
    const now = new Date(2025, 0, 22, 14, 30, 20).getTime();
    expect(isPast(JAN_22, 14, 29, now)).toBe(true);
    expect(isPast(JAN_22, 14, 31, now)).toBe(false);
  });
});
