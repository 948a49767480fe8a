// The browser the user works in, and the relay to its extension.
import { call, subscribe } from './native-call';

export interface DefaultBrowser {
  readonly bundle_id: string | null;
  readonly name: string | null;
  readonly engine: string;
  readonly paired: boolean;
}

export interface RelayStatus {
  readonly connected: boolean;
  readonly browser: string | null;
}

export const browserDefault = call<DefaultBrowser>('browser_default');
export const chromiumPairingCode = call<string>('chromium_pairing_code');
export const chromiumStatus = call<RelayStatus>('chromium_status');

export const listenForBrowserExtension = subscribe<RelayStatus>('browser-extension-status');

/** Whether a video plays in the user's browser, and its page title. */
export interface MediaPlaying {
  readonly playing: boolean;
  readonly title: string | null;
}

export const browserMediaPlaying = call<MediaPlaying>('browser_media_playing');
