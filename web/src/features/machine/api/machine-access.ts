// Whether companions may reach this machine at all, as the cloud keeps it.
import { useQuery } from '@tanstack/react-query';
import { api } from '../../../lib/cloud/api';
import { machineAccessQuery } from '../../../lib/cloud/machine-access';

export { fetchMachineAccess, machineAccessQuery, type MachineAccess } from '../../../lib/cloud/machine-access';

export const setMachineAccess = (enabled: boolean) => api.localMachine.setAccess(enabled);

export const useMachineAccess = () => useQuery(machineAccessQuery());
