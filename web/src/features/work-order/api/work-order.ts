// One worker's work order, read while its card is open and again every 5 s
// while the worker is still working. The timer runs on the given clock.
import { queryOptions, useQuery } from '@tanstack/react-query';
import { useEffect } from 'react';
import { api } from '../../../lib/cloud/api';
import type { Clock } from '../../../lib/clock';
import { readWorkOrder, type WorkOrder } from '../hooks/work-order-rules';

export const WORK_ORDER_STALE_MS = 2_000;
export const WORK_ORDER_REFRESH_MS = 5_000;

export const workOrderKey = (workerId: string) => ['worker-work-order', workerId] as const;

export async function fetchWorkOrder(workerId: string): Promise<WorkOrder> {
  const order = readWorkOrder(await api.workers.workOrder<unknown>(workerId));
  if (order === null) throw new Error('The work order came back empty.');
  return order;
}

export const workOrderQuery = (workerId: string) =>
  queryOptions({
    queryKey: workOrderKey(workerId),
    queryFn: () => fetchWorkOrder(workerId),
    staleTime: WORK_ORDER_STALE_MS,
    // The card offers "Retry"; a refresh that fails keeps the last answer.
    retry: false,
  });

export function useWorkOrder(workerId: string | null, clock: Clock) {
  const query = useQuery({ ...workOrderQuery(workerId ?? ''), enabled: workerId !== null });
  const working = query.data?.state === 'working';
  const { refetch, dataUpdatedAt, errorUpdatedAt } = query;
  useEffect(() => {
    if (workerId === null || !working) return;
    const timer = clock.setTimeout(() => void refetch(), WORK_ORDER_REFRESH_MS);
    return () => clock.clearTimeout(timer);
  }, [workerId, working, dataUpdatedAt, errorUpdatedAt, refetch, clock]);
  return query;
}
