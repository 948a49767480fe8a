// The browser part of the first-run machine step: the choices, the Safari
// steps the user confirms, and whether the extension has connected.
import { useCallback, useEffect, useState } from 'react';
import { useMachineAccess } from '../api/machine-access';
import { browsersReady, type StepBrowser } from './browser-step';
import { useSetMachineAccess } from './use-machine-pane';

export function useBrowserStep(onReadyChange?: (ready: boolean) => void) {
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
      // Picking a browser to use means companions may reach this machine.
      if (!accessOn) setAccess.mutate(true);
    },
    [accessOn, setAccess],
  );

  const ready = browsersReady({ chosen, safariDone, extensionConnected });
  useEffect(() => {
    onReadyChange?.(ready);
  }, [ready, onReadyChange]);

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
