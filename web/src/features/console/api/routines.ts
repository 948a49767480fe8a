// The Console's rows of the routine list, from the one reader every view of it shares.
import { useQuery } from '@tanstack/react-query';
import { recurringTasksQuery } from '../../../lib/cloud/recurring-tasks';
import { automationRows } from '../hooks/automation-rows';

export const useRoutineList = () => useQuery({ ...recurringTasksQuery, select: automationRows });
