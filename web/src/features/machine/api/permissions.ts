// The macOS permission rows: each permission's status, its request and its settings pane.
import { queryOptions, useQuery } from '@tanstack/react-query';
import { isDesktopShell } from '../../../lib/native';
import { grantNative, type OsKind } from './grant-requests';
import { machineKeys } from './keys';

/** How often a permission row reads its status again. */
export const PERMISSION_POLL_MS = 2000;

export const permissionQuery = (kind: OsKind) =>
  queryOptions({
    queryKey: machineKeys.permission(kind),
    queryFn: async () => (await grantNative.status(kind)) === true,
    refetchInterval: PERMISSION_POLL_MS,
    retry: false,
    enabled: isDesktopShell(),
  });
export const usePermission = (kind: OsKind) => useQuery(permissionQuery(kind));

export const requestPermission = (kind: OsKind) => grantNative.request(kind);
export const openPermissionSettings = (kind: OsKind) => grantNative.openSettings(kind);
