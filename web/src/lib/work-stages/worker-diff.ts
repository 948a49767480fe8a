// Activity lines from what changed among the helpers sent out (worker orbs)
// and the routines running, between one look and the next.
import { useQuery } from '@tanstack/react-query';
import { useEffect, useMemo, useRef } from 'react';
import { systemClock, type Clock } from '../clock';
import { recurringTasksQuery, type RecurringTask } from '../cloud/recurring-tasks';
import { useSwarmStore, type SpawnedOrb } from '../../stores/swarm-store';
import { useActivityLogStore, useRunningRoutinesStore, type ActivityEntry } from '../../stores/work-stores';
import { STAGE } from './process-stages';

export interface RunningRoutine {
  readonly id: string;
  readonly name: string;
}

export interface WorkerSnapshot {
  readonly workersOut: readonly string[];
  readonly workersReturning: readonly string[];
  readonly routines: readonly RunningRoutine[];
}

export const emptySnapshot: WorkerSnapshot = { workersOut: [], workersReturning: [], routines: [] };

export const UNNAMED_ROUTINE = 'A routine';

/** The lines for what changed since the previous snapshot; none for the first. */
export function workerDiff(previous: WorkerSnapshot | null, next: WorkerSnapshot, now: number): ActivityEntry[] {
  if (previous === null) return [];
  const entries: ActivityEntry[] = [];
  const wasOut = new Set(previous.workersOut);
  const newOut = next.workersOut.filter((id) => !wasOut.has(id));
  if (newOut.length > 0) {
    entries.push({
      id: `worker-out-${newOut[0]}`,
      at: now,
      verb: 'Help out',
      text: newOut.length === 1 ? 'one set off to gather' : `${newOut.length} set off to gather`,
      stage: STAGE.discover,
    });
  }
  const wasReturning = new Set(previous.workersReturning);
  const newBack = next.workersReturning.filter((id) => !wasReturning.has(id));
  if (newBack.length > 0) {
    entries.push({
      id: `worker-back-${newBack[0]}`,
      at: now,
      verb: 'Help back',
      text: newBack.length === 1 ? 'with what it found' : `${newBack.length} with what they found`,
      stage: STAGE.synthesize,
    });
  }
  const wasRunning = new Set(previous.routines.map((r) => r.id));
  const isRunning = new Set(next.routines.map((r) => r.id));
  for (const routine of next.routines) {
    if (wasRunning.has(routine.id)) continue;
    entries.push({
      id: `routine-start-${routine.id}-${now}`,
      at: now,
      verb: 'Routine started',
      text: routine.name,
      stage: null,
    });
  }
  for (const routine of previous.routines) {
    if (isRunning.has(routine.id)) continue;
    entries.push({
      id: `routine-done-${routine.id}-${now}`,
      at: now,
      verb: 'Routine finished',
      text: routine.name,
      stage: null,
    });
  }
  return entries;
}

const WORKER_PREFIXES = ['worker-out-', 'worker-back-', 'wstep-', 'wfail-'];

/** Lines about helpers at work, as opposed to routines and the rest. */
export const isWorkerLine = (entry: Pick<ActivityEntry, 'id'>): boolean =>
  WORKER_PREFIXES.some((prefix) => entry.id.startsWith(prefix));

/** The caption under the visible helpers when more wait their turn. */
export const waitingCaption = (n: number): string =>
  n === 1
    ? '1 more helper waiting · it starts as another comes back'
    : `${n} more helpers waiting · they start as others come back`;

/** A snapshot of the worker orbs and the running routines, named from the routine list. */
export function takeSnapshot(
  orbs: readonly SpawnedOrb[],
  running: Readonly<Record<string, number>>,
  names: ReadonlyMap<string, string>,
): WorkerSnapshot {
  const workers = orbs.filter((orb) => orb.isWorker);
  return {
    workersOut: workers.filter((orb) => orb.state !== 'dissolving').map((orb) => orb.id),
    workersReturning: workers.filter((orb) => orb.state === 'dissolving').map((orb) => orb.id),
    routines: Object.keys(running).map((id) => ({ id, name: names.get(id) ?? UNNAMED_ROUTINE })),
  };
}

// --- The routine list --------------------------------------------------------------

/** Routine id -> name, for the routines that have one. */
export function routineNames(tasks: readonly RecurringTask[]): Map<string, string> {
  const names = new Map<string, string>();
  for (const { id, name } of tasks) {
    if (typeof name === 'string' && name.trim() !== '') names.set(id, name);
  }
  return names;
}

const noNames: ReadonlyMap<string, string> = new Map();

/**
 * While the calling view is shown: every change of the worker orbs or the
 * running routines is compared with the one before and its lines logged.
 */
export function useWorkerActivity(clock: Clock = systemClock): void {
  const names = useQuery({ ...recurringTasksQuery, select: routineNames }).data ?? noNames;
  const orbs = useSwarmStore((state) => state.spawnedOrbs);
  const running = useRunningRoutinesStore((state) => state.running);
  const previous = useRef<WorkerSnapshot | null>(null);
  const snapshot = useMemo(() => takeSnapshot(orbs, running, names), [orbs, running, names]);
  useEffect(() => {
    const lines = workerDiff(previous.current, snapshot, clock.now());
    previous.current = snapshot;
    if (lines.length > 0) useActivityLogStore.getState().pushMany(lines);
  }, [snapshot, clock]);
}
