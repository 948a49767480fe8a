// The consent cards' native side: the requests, their answers, and the OS permissions they may need.
import {
  accessibilityRequest,
  accessibilityStatus,
  listenForKeshGrantRequests,
  openAccessibilitySettings,
  openScreenRecordingSettings,
  respondToGrantRequest,
  screenRecordingRequest,
  screenRecordingStatus,
} from '../../../lib/native';

export type OsKind = 'accessibility' | 'screen_recording';

export const grantNative = {
  listen: listenForKeshGrantRequests,
  respond: respondToGrantRequest,
  request: (kind: OsKind) => (kind === 'accessibility' ? accessibilityRequest() : screenRecordingRequest()),
  status: (kind: OsKind) => (kind === 'accessibility' ? accessibilityStatus() : screenRecordingStatus()),
  openSettings: (kind: OsKind) =>
    kind === 'accessibility' ? openAccessibilitySettings() : openScreenRecordingSettings(),
};
