// The applications companions may drive, as the host's grant file holds them.
import { queryOptions, useQuery } from '@tanstack/react-query';
import { grantApp, isDesktopShell, listAppGrants, localAppIcon, revokeApp } from '../../../lib/native';
import { queryClient } from '../../../lib/query-client';
import { MACHINE_FRESH_MS, machineKeys } from './keys';

export interface AppGrantRow {
  readonly bundle_id: string;
  readonly display_name: string;
  /** Unix seconds as decimal text. */
  readonly granted_at: string;
}

function rowOf(value: unknown): AppGrantRow | null {
  if (typeof value !== 'object' || value === null) return null;
  const record = value as Record<string, unknown>;
  if (typeof record.bundle_id !== 'string') return null;
  return {
    bundle_id: record.bundle_id,
    display_name: typeof record.display_name === 'string' ? record.display_name : record.bundle_id,
    granted_at: typeof record.granted_at === 'string' ? record.granted_at : '',
  };
}

export async function fetchAppGrants(): Promise<AppGrantRow[]> {
  const answer: unknown = await listAppGrants();
  return Array.isArray(answer) ? answer.map(rowOf).filter((g): g is AppGrantRow => g !== null) : [];
}

export const appGrantsQuery = () =>
  queryOptions({
    queryKey: machineKeys.grants,
    queryFn: fetchAppGrants,
    staleTime: MACHINE_FRESH_MS,
    enabled: isDesktopShell(),
  });
export const useAppGrants = () => useQuery(appGrantsQuery());

/** After a card granted an application, the lists that show grants read them again. */
export const refreshAppGrants = () => queryClient.invalidateQueries({ queryKey: machineKeys.grants });

export const revokeAppGrant = (bundleId: string) => revokeApp(bundleId);
export const allowApp = (app: string) => grantApp(app);

const PNG_DATA_PREFIX = 'data:image/png;base64,';

/** Each bundle id's icon as a data address; a failed fetch means no icon. */
async function fetchIcons(bundleIds: readonly string[]): Promise<Record<string, string | null>> {
  const icons: Record<string, string | null> = {};
  for (const id of new Set(bundleIds)) {
    try {
      const icon = await localAppIcon(id);
      // Only the host's PNG data addresses become image sources.
      icons[id] = typeof icon === 'string' && icon.startsWith(PNG_DATA_PREFIX) ? icon : null;
    } catch {
      icons[id] = null;
    }
  }
  return icons;
}

export const appIconsQuery = (bundleIds: readonly string[]) =>
  queryOptions({
    queryKey: machineKeys.icons(bundleIds),
    queryFn: () => fetchIcons(bundleIds),
    staleTime: Infinity,
    enabled: isDesktopShell() && bundleIds.length > 0,
  });
export const useAppIcons = (bundleIds: readonly string[]) => useQuery(appIconsQuery(bundleIds));
