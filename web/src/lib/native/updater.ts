// The shell's updater and the shell facilities around it: the running
// version, the update check, installing, releasing an offered update and
// restarting.
import { call, invokeNative } from './native-call';

/** A later release the shell's updater offers, kept by the host under `rid` until closed or installed. */
export interface UpdateOffer {
  readonly rid: number;
  readonly version: string;
  readonly current_version: string;
  readonly date?: string | null;
  readonly body?: string | null;
}

/** The running app's version, "2.0.12". */
export const getAppVersion = call<string>('plugin:app|version');

/** Asks the update endpoint for a later release, sending `headers` with the request; null when there is none. */
export const checkForUpdate = (headers: Record<string, string>) =>
  invokeNative<UpdateOffer | null>('plugin:updater|check', { headers });

/** Downloads the release, verifies its signature and installs it; the host then restarts. */
export const downloadAndInstallUpdate = (rid: number) =>
  invokeNative<void>('plugin:updater|download_and_install', { rid });

/** Releases an offered update the page no longer needs. */
export const closeUpdate = (rid: number) => invokeNative<void>('plugin:resources|close', { rid });

/** Restarts the app. */
export const relaunchApp = call<void>('plugin:process|restart');
