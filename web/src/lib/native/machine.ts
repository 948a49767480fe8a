// The machine's permissions and the driving and watching state of the assistant.
import { call, invokeNative, subscribe } from './native-call';

export const accessibilityRequest = call<boolean>('local_accessibility_request');
export const accessibilityStatus = call<boolean>('local_accessibility_status');
export const keshDrivingResume = call<void>('local_driving_resume');
export const keshPanicStop = call<void>('local_panic_stop');
export const keshWatchNotes = call<unknown[]>('local_watch_notes');
export const keshWatchStop = call<unknown>('local_watch_stop');
export const microphoneRequest = call<boolean | null>('local_microphone_request');
export const microphoneStatus = call<boolean | null>('local_microphone_status');
export const openAccessibilitySettings = call<void>('local_open_accessibility_settings');
/** Brings a running application forward or launches an installed one; answers the host's sentence. */
export const openApp = (app: string, actor: string | null = null) =>
  invokeNative<string>('local_open_app', { app, actor });

export const openMicrophoneSettings = call<void>('local_open_microphone_settings');
export const openScreenRecordingSettings = call<void>('local_open_screen_recording_settings');
export const screenRecordingRequest = call<boolean>('local_screen_recording_request');
export const screenRecordingStatus = call<boolean>('local_screen_recording_status');

export const listenForKeshDriving = subscribe<unknown>('olvy-driving');
export const listenForKeshWatching = subscribe<unknown>('olvy-watching');
