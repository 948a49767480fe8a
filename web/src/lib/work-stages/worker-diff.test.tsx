import { QueryClientProvider } from '@tanstack/react-query';
import { act, renderHook, waitFor } from '@testing-library/react';
import { http, HttpResponse } from 'msw';
import type { ReactNode } from 'react';
import { describe, expect, it } from 'vitest';
import { taskList } from '../cloud/recurring-tasks';
import { queryClient } from '../query-client';
import { useSwarmStore } from '../../stores/swarm-store';
import { useActivityLogStore, useRunningRoutinesStore } from '../../stores/work-stores';
import { at, cloud } from '../../test/cloud';
import { ManualClock } from '../../test/fakes';
import {
  emptySnapshot,
  isWorkerLine,
  routineNames,
  useWorkerActivity,
  waitingCaption,
  workerDiff,
  type WorkerSnapshot,
} from './worker-diff';

const T = 5_000;
const snap = (fields: Partial<WorkerSnapshot>): WorkerSnapshot => ({ ...emptySnapshot, ...fields });
const lines = (before: WorkerSnapshot | null, after: WorkerSnapshot) =>
  workerDiff(before, after, T).map((e) => [e.id, e.verb, e.text, e.stage]);

describe('worker snapshot diff', () => {
  it('gives nothing for the first snapshot', () => {
    expect(lines(null, snap({ workersOut: ['a'], routines: [{ id: 'r1', name: 'Digest' }] }))).toEqual([]);
  });

  it.each<[string, Partial<WorkerSnapshot>, Partial<WorkerSnapshot>, unknown[]]>([
    [
      'two leaving together',
      { workersOut: ['a'] },
      { workersOut: ['a', 'b', 'c'] },
      [['worker-out-b', 'Help out', '2 set off to gather', 1]],
    ],
    ['one leaving', {}, { workersOut: ['a'] }, [['worker-out-a', 'Help out', 'one set off to gather', 1]]],
    [
      'one returning',
      { workersOut: ['a'] },
      { workersReturning: ['a'] },
      [['worker-back-a', 'Help back', 'with what it found', 3]],
    ],
    [
      'three returning',
      {},
      { workersReturning: ['a', 'b', 'c'] },
      [['worker-back-a', 'Help back', '3 with what they found', 3]],
    ],
    ['nothing new', { workersOut: ['a', 'b'] }, { workersOut: ['b'] }, []],
    [
      'a routine starting and another ending',
      { routines: [{ id: 'r1', name: 'Digest' }] },
      { routines: [{ id: 'r2', name: 'A routine' }] },
      [
        [`routine-start-r2-${T}`, 'Routine started', 'A routine', null],
        [`routine-done-r1-${T}`, 'Routine finished', 'Digest', null],
      ],
    ],
  ])('%s', (_, before, after, expected) => {
    expect(lines(snap(before), snap(after))).toEqual(expected);
  });

  it.each([
    ['wstep-Scout-web search-1', true],
    ['worker-out-a', true],
    ['worker-back-a', true],
    ['wfail-t1', true],
    ['routine-start-r1-1', false],
    ['kept-n1', false],
  ])('%s is a worker line: %s', (id, expected) => {
    expect(isWorkerLine({ id })).toBe(expected);
  });

  it('words the waiting caption for one and for several', () => {
    expect(waitingCaption(1)).toBe('1 more helper waiting · it starts as another comes back');
    expect(waitingCaption(3)).toBe('3 more helpers waiting · they start as others come back');
  });

  it('reads routine names from either form of the list', () => {
    const tasks = [{ id: 'r1', name: 'Digest' }, { id: 'r2' }, 'junk'];
    expect([...routineNames(taskList(tasks))]).toEqual([['r1', 'Digest']]);
    expect([...routineNames(taskList({ tasks }))]).toEqual([['r1', 'Digest']]);
    expect([...routineNames(taskList(null))]).toEqual([]);
  });
});

describe('worker activity while shown', () => {
  const wrapper = ({ children }: { children: ReactNode }) => (
    <QueryClientProvider client={queryClient}>{children}</QueryClientProvider>
  );

  it('logs helpers leaving and returning, and routines by their names, but not what was there at first', async () => {
    cloud.use(
      http.get(at('/recurring-tasks'), () => HttpResponse.json({ tasks: [{ id: 'r1', name: 'Morning digest' }] })),
    );
    useSwarmStore.getState().spawnWorkerOrb('olvy', 'before');
    const clock = new ManualClock();
    clock.time = T;
    renderHook(() => useWorkerActivity(clock), { wrapper });
    await waitFor(() => expect(queryClient.getQueryData(['recurring-tasks'])).toBeDefined());
    act(() => {
      useSwarmStore.getState().spawnWorkerOrb('olvy', 't1');
      useSwarmStore.getState().spawnWorkerOrb('olvy', 't2');
    });
    act(() => useRunningRoutinesStore.getState().start('r1'));
    act(() => useSwarmStore.getState().dissolveWorkerOrb('olvy-t1'));
    act(() => useRunningRoutinesStore.getState().end('r1'));
    expect(useActivityLogStore.getState().entries.map((e) => [e.id, e.text])).toEqual([
      ['worker-out-olvy-t1', '2 set off to gather'],
      [`routine-start-r1-${T}`, 'Morning digest'],
      ['worker-back-olvy-t1', 'with what it found'],
      [`routine-done-r1-${T}`, 'Morning digest'],
    ]);
  });
});
