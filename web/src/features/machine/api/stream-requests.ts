// The tenant stream's machine-access requests, in this machine's words.
import { platformWords } from '../../../lib/native';
import { handleMachineAccessRequest } from '../hooks/consent-requests';

export const machineAccessRequest = (payload: unknown) =>
  handleMachineAccessRequest(payload, platformWords().thisMachine);
