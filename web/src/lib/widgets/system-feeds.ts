// The system widgets' reads through the shared query cache: two cards of one
// type share one answer, and each read refreshes on its own timer while shown.
import { useEffect } from 'react';
import { useQuery } from '@tanstack/react-query';
import { healthFrom } from '../activity/agents';
import { completedTasksQuery, errorsQuery, runningTasksQuery } from '../activity/task-feed';
import { api } from '../cloud/api';
import { systemClock, type Clock } from '../clock';
import { useTaskEventsStore } from '../../stores/task-events-store';

export const COMPLETED_WIDGET_LIMIT = 20;
export const healthKey = ['swarm', 'health'] as const;

/** The cloud's health; a failed request rejects, so the widget can show the API as offline. */
export function useHealthSnapshot(clock: Clock = systemClock) {
  return useQuery({
    queryKey: healthKey,
    queryFn: async () => healthFrom(await api.system.health<unknown>(), clock.now()),
    refetchInterval: 30_000,
    staleTime: 25_000,
    retry: false,
  });
}

export const useInflightTasks = (clock: Clock = systemClock) =>
  useQuery({ ...runningTasksQuery(clock), refetchInterval: 10_000, staleTime: 5_000, retry: false });

export const useCompletedTasks = () =>
  useQuery({
    ...completedTasksQuery(COMPLETED_WIDGET_LIMIT),
    refetchInterval: 10_000,
    staleTime: 5_000,
    retry: false,
  });

export const useTaskErrors = () =>
  useQuery({ ...errorsQuery(), refetchInterval: 30_000, staleTime: 25_000, retry: false });

/** The activity events, the store connected on first use (the shell connects it too; a second connect loads nothing). */
export function useActivityEvents() {
  const events = useTaskEventsStore((state) => state.events);
  useEffect(() => {
    void useTaskEventsStore.getState().connect();
  }, []);
  return events;
}
