// The browser part of the first-run machine step: the choices, the Safari
// steps the user confirms, and whether the extension has connected.
import { useCallback, useEffect, useState } from 'react';
import { useMachineAccess } from '../api/machine-access';
import { browsersReady, type StepBrowser } from './browser-step';
import { useSetMachineAccess } from './use-machine-pane';

/** What the first-run setup needs of the browser part. */
export interface BrowserStepState {
  readonly chosen: ReadonlySet<StepBrowser>;
  readonly safariDone: boolean;
  readonly extensionConnected: boolean;
  readonly accessOn: boolean;
}

export function useBrowserStep(
  onReadyChange?: (ready: boolean) => void,
  onStateChange?: (state: BrowserStepState) => void,
) {
  const access = useMachineAccess();
  const setAccess = useSetMachineAccess();
  const accessOn = access.data?.enabled === true;
  const [chosen, setChosen] = useState<ReadonlySet<StepBrowser>>(new Set());
  const [safariDone, setSafariDone] = useState(false);
  const [extensionConnected, setExtensionConnected] = useState(false);

  const toggle = useCallback(
    (browser: StepBrowser) => {
      setChosen((current) => {
        const next = new Set(current);
        if (!next.delete(browser)) next.add(browser);
        return next;
      });
      // Picking a browser to use means companions may reach this machine; one switch at a time.
      if (!accessOn && !setAccess.isPending) setAccess.mutate(true);
    },
    [accessOn, setAccess],
  );

  const ready = browsersReady({ chosen, safariDone, extensionConnected });
  useEffect(() => {
    onReadyChange?.(ready);
  }, [ready, onReadyChange]);

  useEffect(() => {
    onStateChange?.({ chosen, safariDone, extensionConnected, accessOn });
  }, [chosen, safariDone, extensionConnected, accessOn, onStateChange]);

  return {
    accessOn,
    chosen,
    toggle,
    safariDone,
    confirmSafari: useCallback(() => setSafariDone(true), []),
    setExtensionConnected,
    ready,
  };
}
