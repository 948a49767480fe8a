// The host's permission calls the machine stage reads, and whether this page is the desktop app.
import {
  accessibilityRequest,
  accessibilityStatus,
  isDesktopShell,
  openAccessibilitySettings,
  openScreenRecordingSettings,
  screenRecordingRequest,
  screenRecordingStatus,
} from '../../../lib/native';

export { isDesktopShell };

export interface PermissionProbe {
  readonly read: () => Promise<boolean>;
  readonly request: () => Promise<unknown>;
  readonly openSettings: () => Promise<unknown>;
}

export const accessibilityProbe: PermissionProbe = {
  read: async () => (await accessibilityStatus()) === true,
  request: () => accessibilityRequest(),
  openSettings: () => openAccessibilitySettings(),
};

export const screenProbe: PermissionProbe = {
  read: async () => (await screenRecordingStatus()) === true,
  request: () => screenRecordingRequest(),
  openSettings: () => openScreenRecordingSettings(),
};
