// Whether companions may reach this machine at all, as the cloud keeps it: one
// cache entry for the machine pane and the abilities panel.
import { queryOptions } from '@tanstack/react-query';
import { isDesktopShell } from '../native';
import { api } from './api';

export const machineAccessKey = ['local-machine-access'] as const;

export interface MachineAccess {
  readonly enabled: boolean;
}

export async function fetchMachineAccess(): Promise<MachineAccess> {
  const answer = await api.localMachine.getAccess<{ enabled?: unknown } | null>();
  return { enabled: answer?.enabled === true };
}

export const machineAccessQuery = () =>
  queryOptions({
    queryKey: machineAccessKey,
    queryFn: fetchMachineAccess,
    staleTime: 30_000,
    enabled: isDesktopShell(),
  });
