// The browser extension's side of this machine: its pairing code, whether it
// is connected, and the pairing card's answer.
import {
  chromiumPairingCode,
  chromiumStatus,
  listenForBrowserExtension,
  respondToGrantRequest,
  type RelayStatus,
} from '../../../lib/native';
import { openExternalUrl } from '../../../lib/safe-links';

export type { RelayStatus } from '../../../lib/native';

export const bridgeNative = {
  pairingCode: chromiumPairingCode,
  status: chromiumStatus,
  listen: (callback: (status: RelayStatus) => void) => listenForBrowserExtension(callback),
  respond: respondToGrantRequest,
};

/** Where the extension is installed from; a build setting, unset in development. */
export function extensionStoreUrl(): string | null {
  const configured = import.meta.env?.VITE_OLVY_EXTENSION_STORE_URL;
  return typeof configured === 'string' && configured !== '' ? configured : null;
}

/** Opens the store page with the system's opener; an address it refuses opens nothing. */
export function openExtensionStore(url: string): void {
  void openExternalUrl(url).catch(() => {});
}
