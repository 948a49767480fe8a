// Which companions may reach this machine, as the cloud keeps it.
import { queryOptions, useQuery } from '@tanstack/react-query';
import { api } from '../../../lib/cloud/api';
import { isDesktopShell } from '../../../lib/native';
import { MACHINE_FRESH_MS, machineKeys } from './keys';

export interface MachineCompanion {
  readonly id: string;
  readonly name: string;
  readonly allowed: boolean;
  readonly explicit: boolean;
}

function companionOf(value: unknown): MachineCompanion | null {
  if (typeof value !== 'object' || value === null) return null;
  const record = value as Record<string, unknown>;
  if (typeof record.id !== 'string') return null;
  return {
    id: record.id,
    name: typeof record.name === 'string' ? record.name : record.id,
    allowed: record.allowed === true,
    explicit: record.explicit === true,
  };
}

export async function fetchMachineCompanions(): Promise<MachineCompanion[]> {
  const answer = await api.localMachine.listCompanions<{ companions?: unknown } | null>();
  const list = Array.isArray(answer?.companions) ? answer.companions : [];
  return list.map(companionOf).filter((c): c is MachineCompanion => c !== null);
}

export const setCompanionAccess = (id: string, enabled: boolean) => api.localMachine.setCompanionAccess(id, enabled);

export const machineCompanionsQuery = () =>
  queryOptions({
    queryKey: machineKeys.companions,
    queryFn: fetchMachineCompanions,
    staleTime: MACHINE_FRESH_MS,
    enabled: isDesktopShell(),
  });
export const useMachineCompanions = () => useQuery(machineCompanionsQuery());
