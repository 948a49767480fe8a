// The work-order list and one work order.
import { useQuery } from '@tanstack/react-query';
import { directApi } from '../../../lib/cloud/api';
import { readWorkOrder, readWorkOrderList } from '../hooks/pm-records';
import { businessKeys, viewLifetime } from './keys';

export const useWorkOrders = () =>
  useQuery({
    queryKey: businessKeys.workOrders,
    queryFn: async () => readWorkOrderList(await directApi.propertyManagement.workOrders()),
    ...viewLifetime,
  });

/** Keyed by the id: an answer for another work order never reaches the one shown. */
export const useWorkOrder = (id: string) =>
  useQuery({
    queryKey: businessKeys.workOrder(id),
    queryFn: async () => {
      const answer = await directApi.propertyManagement.workOrder(id);
      return typeof answer === 'object' && answer !== null && !Array.isArray(answer)
        ? readWorkOrder(answer as Record<string, unknown>)
        : null;
    },
    ...viewLifetime,
  });
