// The account's automations and every change to them.
import { useMutation, useQuery, useQueryClient } from '@tanstack/react-query';
import { api } from '../../../lib/cloud/api';
import { recurringTasksQuery, type RecurringTask } from '../../../lib/cloud/recurring-tasks';
import { automationKeys } from './keys';

export const useTasks = () => useQuery(recurringTasksQuery);

function useTaskChange<V, R = unknown>(action: string | undefined, call: (variables: V) => Promise<R>) {
  const client = useQueryClient();
  return useMutation({
    mutationFn: call,
    onSuccess: () => client.invalidateQueries({ queryKey: automationKeys.tasks }),
    meta: action === undefined ? undefined : { action },
  });
}

export const usePauseTask = () => useTaskChange('pause the automation', (id: string) => api.recurringTasks.pause(id));
export const useResumeTask = () =>
  useTaskChange('resume the automation', (id: string) => api.recurringTasks.resume(id));
export const useRunTaskNow = () => useTaskChange('start the automation', (id: string) => api.recurringTasks.runNow(id));
export const useDeleteTask = () =>
  useTaskChange('delete the automation', (id: string) => api.recurringTasks.remove(id));

export type TaskBody = Readonly<Record<string, unknown>>;

export const useUpdateTask = () =>
  useTaskChange('save the automation', ({ id, body }: { id: string; body: TaskBody }) =>
    api.recurringTasks.update<RecurringTask>(id, { ...body }),
  );
/** A failed create raises the notice's general form. */
export const useCreateTask = () =>
  useTaskChange(undefined, (body: TaskBody) => api.recurringTasks.create<RecurringTask>({ ...body }));
