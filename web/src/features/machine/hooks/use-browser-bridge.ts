// The extension's pairing code and connection, read once and then followed
// through the host's events for as long as the view that asks is shown.
import { useEffect, useState } from 'react';
import { bridgeNative, type RelayStatus } from '../api/browser-bridge';
import { relayStatusOf, type PairingCode } from './browser-text';
import { messageOf } from './use-grant-card';
import { stoppable } from '../../../lib/native/native-call';

export interface BrowserBridge {
  readonly code: PairingCode;
  /** Null until the host or an event has said. */
  readonly status: RelayStatus | null;
}

export function useBrowserBridge(active = true): BrowserBridge {
  const [code, setCode] = useState<PairingCode>({ kind: 'waiting' });
  const [status, setStatus] = useState<RelayStatus | null>(null);
  useEffect(() => {
    if (!active) return;
    let live = true;
    // An event is newer than the status answer that may still be on its way.
    let heard = false;
    bridgeNative.pairingCode().then(
      (answer) => {
        if (live) setCode({ kind: 'ready', code: String(answer) });
      },
      (error: unknown) => {
        if (live) setCode({ kind: 'failed', message: messageOf(error) });
      },
    );
    bridgeNative.status().then(
      (answer) => {
        if (live && !heard) setStatus(relayStatusOf(answer));
      },
      () => {},
    );
    const stop = stoppable(
      bridgeNative.listen((payload) => {
        if (!live) return;
        heard = true;
        setStatus(relayStatusOf(payload));
      }),
    );
    return () => {
      live = false;
      stop();
    };
  }, [active]);
  return { code, status };
}
