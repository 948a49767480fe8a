// The first-run step's row for the browser extension: install it, pair it with
// the code, and tell the step once it has connected.
import { useEffect } from 'react';
import { Button } from '../../../components/ui';
import { palette } from '../../../lib/kit';
import { extensionStoreUrl, openExtensionStore } from '../api/browser-bridge';
import { connectedBadge } from '../hooks/browser-text';
import { useBrowserBridge } from '../hooks/use-browser-bridge';
import { Badge, hintStyle, PairingCodeLine } from './pane-parts';

interface Props {
  /** The row asks the host only while machine access is on. */
  readonly active: boolean;
  readonly onConnectedChange: (connected: boolean) => void;
}

export function StepBridgeRow({ active, onConnectedChange }: Props) {
  const { code, status } = useBrowserBridge(active);
  const connected = active && status?.connected === true;
  const storeUrl = extensionStoreUrl();
  useEffect(() => onConnectedChange(connected), [connected, onConnectedChange]);
  return (
    <div
      role="group"
      aria-label="The Olvy OS Browser Bridge"
      className="flex flex-col gap-2"
      data-dimmed={active ? undefined : true}
      style={{ opacity: active ? 1 : 0.5 }}
    >
      <div className="flex items-center gap-2">
        <span className="text-sm font-semibold" style={{ color: palette.heading }}>
          The Olvy OS Browser Bridge
        </span>
        {connected && status ? (
          <Badge>{connectedBadge(status)}</Badge>
        ) : (
          code.kind === 'waiting' && <Badge>Starting</Badge>
        )}
      </div>
      <p className="text-xs" style={hintStyle}>
        A small extension that lets Olvy use the browser you&apos;re already signed into. Install it, then pair it with
        the code below.
      </p>
      {!connected && (
        <>
          {storeUrl && (
            <Button
              variant="secondary"
              className="self-start px-3 py-1"
              disabled={!active}
              onClick={() => openExtensionStore(storeUrl)}
            >
              Get the extension
            </Button>
          )}
          {code.kind !== 'waiting' && <PairingCodeLine code={code} />}
          <p className="text-xs" style={hintStyle}>
            Click the extension&apos;s icon, paste the code, press Pair. This finishes on its own.
          </p>
        </>
      )}
    </div>
  );
}
