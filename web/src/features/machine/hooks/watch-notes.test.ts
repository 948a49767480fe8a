// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { noteLines, notesOf, noteTime } from './watch-notes';

const at = (hours: number, minutes: number) => new Date(2026, 2, 1, hours, minutes).getTime();

describe('noteTime', () => {
  it.each([
    [13, 5, '1:05 PM'],
    [0, 0, '12:00 AM'],
    [12, 30, '12:30 PM'],
    [9, 59, '9:59 AM'],
    [23, 1, '11:01 PM'],
  ])('%i:%i reads %s', (hours, minutes, expected) => {
    expect(noteTime(at(hours, minutes))).toBe(expected);
  });
});

describe('noteLines', () => {
  it('lists the newest six, newest first, naming an unnamed app', () => {
    const notes = notesOf([
      { at_ms: at(13, 0), monitor: 1, app: 'Notes' },
      { at_ms: at(13, 5), monitor: 1 },
      { at_ms: at(12, 0), monitor: 2, app: 'Oldest' },
      ...[1, 2, 3, 4, 5].map((m) => ({ at_ms: at(12, m), monitor: 1, app: `App ${m}` })),
    ]);
    expect(noteLines(notes).map(({ time, app }) => `${time} ${app}`)).toEqual([
      '1:05 PM an app it could not name',
      '1:00 PM Notes',
      '12:05 PM App 5',
      '12:04 PM App 4',
      '12:03 PM App 3',
      '12:02 PM App 2',
    ]);
  });

  it('takes nothing from an answer that is not a list of notes', () => {
    expect(notesOf(null)).toEqual([]);
    expect(notesOf({ at_ms: 1 })).toEqual([]);
    expect(notesOf([{ app: 'No time' }, 'x', { at_ms: 5, app: '' }])).toEqual([{ at_ms: 5, app: null }]);
  });
});
