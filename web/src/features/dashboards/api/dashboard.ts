// One dashboard with its cards, and saving its card list.
import { queryOptions, useMutation, useQuery, useQueryClient } from '@tanstack/react-query';
import { api } from '../../../lib/cloud/api';
import { readDashboard, type Dashboard, type DashboardCard } from '../hooks/cards';

// Under the dashboards list's key, so a reload of the list reloads the open dashboard too.
export const dashboardKey = (id: string) => ['dashboards', 'one', id] as const;

export const dashboardQuery = (id: string) =>
  queryOptions({
    queryKey: dashboardKey(id),
    queryFn: async () => readDashboard(await api.dashboards.get<unknown>(id), id),
    retry: false,
  });

export const useDashboard = (id: string | null) =>
  useQuery({ ...dashboardQuery(id ?? ''), enabled: id !== null && id !== '' });

/** Saves the full card list; the page shows the new list at once and the cloud's answer when it comes. */
export function useSaveCards(id: string) {
  const client = useQueryClient();
  const key = dashboardQuery(id).queryKey;
  return useMutation({
    mutationFn: async (cards: readonly DashboardCard[]) =>
      readDashboard(await api.dashboards.updateCards<unknown>(id, cards), id),
    onMutate: (cards) => {
      const before = client.getQueryData(key);
      if (before) client.setQueryData<Dashboard>(key, { ...before, cards });
      return { before };
    },
    onSuccess: (saved) => client.setQueryData(key, saved),
    onSettled: (_saved, error, _cards, context) => {
      if (error && context?.before) client.setQueryData(key, context.before);
    },
    meta: { action: 'save the widget' },
  });
}
