// One dashboard: loading it (the list's entry when the dashboard itself cannot
// be read), saving its cards, changing its icon, deleting it, and telling the
// assistant where the user is.
import {
  MutationObserver,
  mutationOptions,
  queryOptions,
  useMutation,
  useQuery,
  type QueryClient,
} from '@tanstack/react-query';
import { api } from '../../../lib/cloud/api';
import { listEntry, neighbourOf, readDashboard, type Dashboard, type DashboardCard } from '../hooks/cards';

// Under the dashboards list's key, so a reload of the list reloads the open dashboard too.
export const dashboardKey = (id: string) => ['dashboards', 'one', id] as const;

export async function loadDashboard(id: string): Promise<Dashboard> {
  try {
    return readDashboard(await api.dashboards.get<unknown>(id), id);
  } catch (error) {
    const entry = listEntry(await api.dashboards.list<unknown>(), id);
    if (entry === undefined) throw error;
    return readDashboard(entry, id);
  }
}

export const dashboardQuery = (id: string) =>
  queryOptions({ queryKey: dashboardKey(id), queryFn: () => loadDashboard(id), retry: false });

export const useDashboard = (id: string | null) =>
  useQuery({ ...dashboardQuery(id ?? ''), enabled: id !== null && id !== '' });

/** Asks the shell to reload its dashboards list, where a shell is listening. */
export const refreshNavigation = () => window.__refreshDashboards?.();

/** The failure notice's words for each kind of card save. */
export const SAVE_ACTIONS = {
  layout: 'save the dashboard layout',
  remove: 'remove the card',
  config: 'save the widget settings',
} as const;

export interface CardsSave {
  readonly id: string;
  readonly cards: readonly DashboardCard[];
}

const cardsSave = (action: string) =>
  mutationOptions({
    mutationFn: async ({ id, cards }: CardsSave) =>
      readDashboard(await api.dashboards.updateCards<unknown>(id, cards), id),
    meta: { action },
  });

/**
 * Saves a card list through the query cache, outside any component, so a save
 * still finishes after the view is left. A failure raises the shared notice;
 * the answer is the saved dashboard, or null after a failure.
 */
export function saveCards(client: QueryClient, action: string, save: CardsSave): Promise<Dashboard | null> {
  return new MutationObserver(client, cardsSave(action)).mutate(save).catch(() => null);
}

/** The icon change; its failures are ignored. */
export const useChangeIcon = () =>
  useMutation({
    mutationFn: async ({ id, icon }: { id: string; icon: string }) =>
      readDashboard(await api.dashboards.update<unknown>(id, { icon }), id),
    onError: () => {},
  });

/** Deletes a dashboard; answers the one to show in its place (null: none is left). */
export const useDeleteDashboard = () =>
  useMutation({
    mutationFn: async (id: string) => {
      // Read before the delete, so the neighbour is known; without the list the delete still goes ahead.
      const list = await api.dashboards.list<unknown>().catch(() => null);
      await api.dashboards.delete(id);
      return neighbourOf(list, id);
    },
    meta: { action: 'delete the dashboard' },
  });

/** Focus reports are best effort. */
export function reportDashboardFocus(id: string, focusPath: string | null): void {
  api.activeContext.update({ focus_type: 'dashboard', focus_id: id, focus_path: focusPath }).catch(() => {});
}
