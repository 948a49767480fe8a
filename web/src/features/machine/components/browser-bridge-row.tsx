// The machine pane's last row: the extension's pairing code and whether a
// browser is paired. It keeps working while machine access is off, only dimmed.
import { useHostOs, usePlatformWords } from '../../../lib/page/host-platform';
import { bridgeHeading, bridgeText, paneBadge } from '../hooks/browser-text';
import { useBrowserBridge } from '../hooks/use-browser-bridge';
import { Badge, hintStyle, PairingCodeLine, PaneRow } from './pane-parts';

export function BrowserBridgeRow({ dimmed }: { readonly dimmed: boolean }) {
  const os = useHostOs();
  const words = usePlatformWords();
  const { code, status } = useBrowserBridge();
  return (
    <PaneRow title={bridgeHeading(os)} dimmed={dimmed}>
      <div className="flex items-start gap-3">
        <p className="flex-1 text-xs" style={hintStyle}>
          {bridgeText(os)}
        </p>
        <Badge>{paneBadge(status)}</Badge>
      </div>
      <PairingCodeLine code={code} />
      <p className="text-xs" style={hintStyle}>
        Click the extension&apos;s icon in your browser, paste the code, press Pair. Nothing leaves {words.thisMachine}:
        the extension only ever talks to Olvy OS on this machine.
      </p>
    </PaneRow>
  );
}
