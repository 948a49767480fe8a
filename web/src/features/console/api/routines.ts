// The routine list the Automations section reads, under the key every view of it shares.
import { useQuery } from '@tanstack/react-query';
import { api } from '../../../lib/cloud/api';
import { ROUTINES_KEY } from '../../../lib/work-stages/worker-diff';

const ROUTINES_FRESH_MS = 15_000;

/** The answer as sent: other readers of this key keep it so too. */
export const useRoutineList = () =>
  useQuery({
    queryKey: ROUTINES_KEY,
    queryFn: () => api.recurringTasks.list<unknown>(),
    staleTime: ROUTINES_FRESH_MS,
  });
