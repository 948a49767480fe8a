// @vitest-environment node
import { describe, expect, it } from 'vitest';
import type { RunningTask, TaskEvent } from '../activity/task-feed';
import { barHeights, listFromAnswer, nextStat, statFromAnswer, trendOf } from './data-rules';
import { activityName, sessionPercent, shortDetail, sortDispatch, weekdayIndex, weeklyHeights } from './system-rules';
import { valueAt } from './webhook-read';

const NOW = Date.parse('2026-12-17T12:00:00Z');
const DAY = 86_400_000;

const eventAt = (msAgo: number, id = 0): TaskEvent => ({
  id,
  timestamp: new Date(NOW - msAgo).toISOString(),
  agent_name: 'Scout',
  event_type: 'task_dispatch',
  detail: '',
  correlation_id: null,
});
const events = (count: number, msAgo: number) => Array.from({ length: count }, (_, i) => eventAt(msAgo, i));

describe('system widget figures', () => {
  it('sorts dispatch tasks running, queued, completed, failed, then the rest, keeping ties in order', () => {
    const task = (status: string, agent: string) => ({ status, agent_name: agent }) as RunningTask;
    const sorted = sortDispatch([
      task('failed', 'a'),
      task('other', 'b'),
      task('queued', 'c'),
      task('completed', 'd'),
      task('running', 'e'),
      task('', 'f'),
      task('queued', 'g'),
    ]);
    expect(sorted.map((t) => t.agent_name)).toEqual(['e', 'f', 'c', 'g', 'd', 'a', 'b']);
  });

  it.each([
    ['unknown', 'ran agent=scout now', 'scout'],
    ['Unknown', 'agent=pax', 'pax'],
    ['unknown', 'ran without a name', 'system'],
    ['Juno', 'agent=scout', 'Juno'],
  ])('names an event of %s with detail "%s" as %s', (agent, detail, name) => {
    expect(activityName({ agent_name: agent, detail })).toBe(name);
  });

  it('cuts a detail to six words', () => {
    expect(shortDetail('one two three four five six seven')).toBe('one two three four five six...');
    expect(shortDetail('one  two')).toBe('one two');
  });

  it.each([
    [0, 22],
    [30, 85],
    [40, 95],
  ])('reads %i events of the last hour as a session of %i %%', (count, percent) => {
    expect(sessionPercent([...events(count, 60_000), ...events(5, 2 * 3_600_000)], NOW)).toBe(percent);
  });

  it('draws a day with events at four per event and an empty day at its placeholder height', () => {
    const heights = weeklyHeights([...events(3, 2 * DAY + 1000), ...events(100, 1000)], NOW);
    expect(heights).toEqual([55, 38, 72, 48, 12, 34, 95]);
    expect(weekdayIndex(Date.parse('2026-12-14T12:00:00'))).toBe(0);
  });
});

describe('data widget reading', () => {
  it('walks a dot path, missing steps giving nothing, and falls back to the answer value', () => {
    expect(valueAt({ a: { b: 120 } }, 'a.b')).toBe(120);
    expect(valueAt({ a: 1 }, 'a.b')).toBeUndefined();
    expect(statFromAnswer({ a: { b: 120 } }, 'a.b')).toBe(120);
    expect(statFromAnswer({ value: 7 }, 'a.b')).toBe(7);
    expect(statFromAnswer({ other: 1 }, '')).toBeNull();
  });

  it('compares a read with the shown value only when that is a number', () => {
    const first = nextStat(120, 100);
    expect(trendOf(first)).toEqual({ trend: 'down', difference: -20 });
    expect(trendOf(nextStat('n/a', 100))).toBeNull();
    expect(trendOf(nextStat(5, 5))).toEqual({ trend: 'flat', difference: 0 });
    expect(nextStat(5, null)).toEqual({ value: '–', previous: 5 });
  });

  it('takes only a list from an answer, and scales bars to the largest with a floor', () => {
    expect(listFromAnswer({ rows: { a: 1 } }, 'rows')).toBeNull();
    expect(listFromAnswer({ rows: [1] }, 'rows')).toEqual([1]);
    expect(
      barHeights([
        { label: 'a', value: 0 },
        { label: 'b', value: 50 },
        { label: 'c', value: 100 },
      ]),
    ).toEqual([4, 50, 100]);
    expect(barHeights([{ label: 'a', value: 0.5 }])).toEqual([50]);
  });
});
