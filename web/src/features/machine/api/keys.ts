// Every query key of the machine views, in one place.
import { machineAccessKey } from '../../../lib/cloud/machine-access';

export const machineKeys = {
  access: machineAccessKey,
  companions: ['local-machine-companions'],
  grants: ['local-app-grants'],
  icons: (bundleIds: readonly string[]) => ['local-app-icons', [...bundleIds].sort()] as const,
  permission: (kind: 'accessibility' | 'screen_recording') => ['local-permission', kind] as const,
} as const;

/** How long the cloud's and the host's lists count as fresh. */
export const MACHINE_FRESH_MS = 30_000;
