// The microphone row's state: the permission row over the microphone.
import { askForMicrophone, microphoneOn, openMicrophonePane } from '../api/microphone';
import { systemClock, type Clock } from '../../../lib/clock';
import {
  PERMISSION_POLL_MS,
  PERMISSION_RECHECK_MS,
  usePermissionRow,
  type PermissionProbe,
} from './use-permission-row';

export const MIC_POLL_MS = PERMISSION_POLL_MS;
export const MIC_RECHECK_MS = PERMISSION_RECHECK_MS;

export const microphoneProbe: PermissionProbe = {
  read: microphoneOn,
  request: askForMicrophone,
  openSettings: openMicrophonePane,
};

export function useMicrophoneRow(clock: Clock = systemClock) {
  return usePermissionRow(microphoneProbe, true, clock);
}
