// @vitest-environment node
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { systemClock } from '../lib/clock';
import { runSessionEnd } from '../lib/session-end';
import { ManualClock } from '../test/fakes';
import {
  ACTIVITY_LOG_LIMIT,
  useActivityLogStore,
  useRunningRoutinesStore,
  useStageStore,
  workClock,
  type ActivityEntry,
} from './work-stores';

const stages = () => useStageStore.getState();
const log = () => useActivityLogStore.getState();
const routines = () => useRunningRoutinesStore.getState();
const entry = (id: string, at = 0): ActivityEntry => ({ id, at, verb: 'Kept', text: id, stage: null });

let clock: ManualClock;
beforeEach(() => {
  clock = new ManualClock();
  clock.time = 1_000;
  workClock.current = clock;
});
afterEach(() => {
  workClock.current = systemClock;
});

describe('stage store', () => {
  it.each([
    ['7.9 is kept as the last stage', 7.9, 5],
    ['a fraction is cut to its whole part', 2.7, 2],
    ['below the first is the first', -3, 0],
  ])('%s', (_, given, kept) => {
    stages().setStage('work-1', given);
    expect(stages()).toMatchObject({ stage: kept, taskId: 'work-1', changedAt: 1_000 });
  });

  it('moves only forward within one piece of work, and anywhere for a new one', () => {
    stages().advanceTo('work-1', 3);
    clock.advance(500);
    stages().advanceTo('work-1', 1);
    expect(stages()).toMatchObject({ stage: 3, taskId: 'work-1', changedAt: 1_000 });
    stages().advanceTo('work-1', 3);
    expect(stages().changedAt).toBe(1_000);
    stages().advanceTo('work-1', 4.5);
    expect(stages()).toMatchObject({ stage: 4, changedAt: 1_500 });
    stages().advanceTo('work-2', 1);
    expect(stages()).toMatchObject({ stage: 1, taskId: 'work-2' });
  });

  it('clears only the piece of work it is asked to, or any without an id', () => {
    stages().setStage('work-2', 1);
    stages().clear('work-1');
    expect(stages().stage).toBe(1);
    clock.advance(10);
    stages().clear('work-2');
    expect(stages()).toMatchObject({ stage: null, taskId: null, changedAt: 1_010 });
    stages().setStage('work-3', 0);
    stages().clear();
    expect(stages().stage).toBeNull();
  });
});

describe('activity log', () => {
  it('keeps the newest 24 of 25, oldest first', () => {
    for (let i = 1; i <= ACTIVITY_LOG_LIMIT + 1; i += 1) log().push(entry(`e${i}`));
    const ids = log().entries.map((e) => e.id);
    expect(ids).toHaveLength(24);
    expect(ids[0]).toBe('e2');
    expect(ids.at(-1)).toBe('e25');
  });

  it('keeps an id pushed twice once, as first pushed', () => {
    log().push(entry('a', 1));
    log().push(entry('a', 2));
    expect(log().entries).toEqual([entry('a', 1)]);
  });

  it('appends only the new ids of a batch, each once', () => {
    log().push(entry('a'));
    log().pushMany([entry('a', 5), entry('b'), entry('c'), entry('b', 9)]);
    expect(log().entries.map((e) => [e.id, e.at])).toEqual([
      ['a', 0],
      ['b', 0],
      ['c', 0],
    ]);
  });
});

describe('running routines', () => {
  it('starts at now or the given time, keeps the first start, and ends only what runs', () => {
    routines().start('r1');
    routines().start('r2', 200);
    clock.advance(50);
    routines().start('r1');
    expect(routines().running).toEqual({ r1: 1_000, r2: 200 });
    const before = routines().running;
    routines().end('nope');
    expect(routines().running).toBe(before);
    routines().end('r1');
    expect(routines().running).toEqual({ r2: 200 });
  });
});

it('the session end empties all three', () => {
  stages().setStage('work-1', 2);
  log().push(entry('a'));
  routines().start('r1');
  runSessionEnd();
  expect(stages()).toMatchObject({ stage: null, taskId: null });
  expect(log().entries).toEqual([]);
  expect(routines().running).toEqual({});
});
