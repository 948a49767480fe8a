// Whether companions may reach this machine at all, as the cloud keeps it.
import { queryOptions, useQuery } from '@tanstack/react-query';
import { api } from '../../../lib/cloud/api';
import { isDesktopShell } from '../../../lib/native';
import { MACHINE_FRESH_MS, machineKeys } from './keys';

export interface MachineAccess {
  readonly enabled: boolean;
}

export async function fetchMachineAccess(): Promise<MachineAccess> {
  const answer = await api.localMachine.getAccess<{ enabled?: unknown } | null>();
  return { enabled: answer?.enabled === true };
}

export const setMachineAccess = (enabled: boolean) => api.localMachine.setAccess(enabled);

export const machineAccessQuery = () =>
  queryOptions({
    queryKey: machineKeys.access,
    queryFn: fetchMachineAccess,
    staleTime: MACHINE_FRESH_MS,
    enabled: isDesktopShell(),
  });
export const useMachineAccess = () => useQuery(machineAccessQuery());
