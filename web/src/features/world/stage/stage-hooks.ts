// What the stage keeps in step outside its scene: the roster with the
// helper list, the crossing with the focus, and the workers' colour with the
// lead's accent and the world look.
import { useQuery, useQueryClient } from '@tanstack/react-query';
import { useEffect, useRef } from 'react';
import { runningTasksQuery } from '../../../lib/activity/task-feed';
import * as agentNames from '../../../lib/agent-names';
import { systemClock, type Clock } from '../../../lib/clock';
import { helpersQuery } from '../../../lib/cloud/helpers';
import { shortestDirection } from '../../../lib/world/focus-slot';
import {
  finishCrossing,
  publishWorldCrossing,
  requestCrossing,
  worldCrossing,
  type OccupantKey,
} from '../../../lib/world/occupant-crossing';
import {
  accentOfAgent,
  registerTheme,
  themeFromColor,
  useOrbThemeVersion,
  WORKER_THEME_ID,
} from '../../../stores/orb-themes';
import { useSwarmStore } from '../../../stores/swarm-store';
import { useTaskEventsStore } from '../../../stores/task-events-store';
import { useWorldLookStore } from '../../../stores/world-look-store';
import { DispatchVisuals } from './dispatch-visuals';
import { leadOf } from './stage-frame';
import { workerColor } from './stage-rules';

export const STAGE_HELPERS_FRESH_MS = 5_000;

/** The helper list, fresh for 5 s and read again when the window regains focus; each answer keeps the roster in step. */
export function useRosterSync(): void {
  useQuery({ ...helpersQuery(), staleTime: STAGE_HELPERS_FRESH_MS, refetchOnWindowFocus: true });
}

/**
 * Asks the crossing for the focused entry's occupant whenever the focus
 * moves; it runs to its end at once under reduced motion or without a 3D
 * scene to step it.
 */
export function useCrossingRequests(instant: boolean): void {
  const roster = useSwarmStore((state) => state.orchestrators);
  const focusIndex = useSwarmStore((state) => state.focusIndex);
  const previous = useRef(focusIndex);
  useEffect(() => {
    const from = previous.current;
    previous.current = focusIndex;
    const target: OccupantKey = roster[focusIndex]?.kind ?? 'olvy';
    const { state, distances } = worldCrossing;
    requestCrossing(state, target, shortestDirection(from, focusIndex, roster.length), distances);
    if (instant) finishCrossing(state, distances);
    publishWorldCrossing();
  }, [roster, focusIndex, instant]);
}

/** Registers the workers' theme whenever their colour, the lead's accent or the world look changes. */
export function useWorkerTheme(): void {
  const own = useWorldLookStore((state) => state.workerColor);
  const synced = useWorldLookStore((state) => state.workerSynced);
  const leadId = useSwarmStore((state) => leadOf(state.orchestrators)?.id ?? 'olvy');
  useOrbThemeVersion((state) => state.version);
  const color = workerColor(accentOfAgent(leadId), own, synced);
  useEffect(() => {
    registerTheme(WORKER_THEME_ID, themeFromColor(color));
  }, [color, own, synced]);
}

/**
 * The dispatch visuals of the activity events while the stage is up: each
 * new list of the task events is read, and the tasks under way at mount get
 * their orbs. A failed read of those tasks leaves the orbs as they are.
 */
export function useDispatchVisuals(clock: Clock = systemClock): void {
  const queryClient = useQueryClient();
  useEffect(() => {
    const visuals = new DispatchVisuals({
      swarm: () => useSwarmStore.getState(),
      names: agentNames,
      invalidate: (key) => void queryClient.invalidateQueries({ queryKey: key }),
      clock,
    });
    const stop = visuals.start();
    visuals.take(useTaskEventsStore.getState().events);
    const unsubscribe = useTaskEventsStore.subscribe((state, previous) => {
      if (state.events !== previous.events) visuals.take(state.events);
    });
    let live = true;
    queryClient
      .fetchQuery(runningTasksQuery(clock))
      .then(({ tasks }) => {
        if (live) visuals.spawnInflight(tasks);
      })
      .catch(() => {});
    return () => {
      live = false;
      stop();
      unsubscribe();
    };
  }, [queryClient, clock]);
}
