import { queryOptions, useQuery } from '@tanstack/react-query';
import { api } from '../../../lib/cloud/api';
import { readDashboards, type DashboardRecord } from '../hooks/shell-rules';
import { shellKeys } from './keys';

export async function fetchDashboards(): Promise<DashboardRecord[]> {
  return readDashboards(await api.dashboards.list<unknown>());
}

// A failed reload keeps the list the query already holds.
export const dashboardsQuery = () =>
  queryOptions({ queryKey: shellKeys.dashboards, queryFn: fetchDashboards, staleTime: Infinity, retry: false });
export const useDashboards = () => useQuery(dashboardsQuery());
