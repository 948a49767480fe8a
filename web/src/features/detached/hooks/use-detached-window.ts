// A detached window's own behaviour: its title, and its close control docking
// the panel back into the main window.
import { useEffect } from 'react';
import { systemClock } from '../../../lib/clock';
import { onCloseRequested, requestDock, destroyWindow, setWindowTitle } from '../../../lib/native/window';
import { isDesktopShell } from '../../../lib/native/native-call';
import { useSwarmStore } from '../../../stores/swarm-store';

export { ACTIVE_DASHBOARD_KEY } from '../../../lib/page/page-storage';
export const CLOSE_DESTROY_DELAY_MS = 80;

/** "Chat — <label>" for a chat whose companion is known, else "Olvy OS". */
export function useDetachedTitle(panelType: string, panelId: string | undefined): string {
  const label = useSwarmStore((state) =>
    panelType === 'chat' && panelId ? state.orchestrators.find((o) => o.id === panelId)?.label : undefined,
  );
  const title = label ? `Chat — ${label}` : 'Olvy OS';
  useEffect(() => {
    if (!label || !isDesktopShell()) return;
    setWindowTitle(title).catch(() => {});
  }, [label, title]);
  return title;
}

/** The window's close request docks the panel and then destroys the window. */
export function useCloseDocks(panelType: string, panelId: string) {
  useEffect(() => {
    if (!isDesktopShell()) return;
    let stop: (() => void) | undefined;
    let gone = false;
    void onCloseRequested(() => {
      void requestDock({ panelType, panelId });
      systemClock.setTimeout(() => {
        destroyWindow().catch((error: unknown) => console.error('[detachable] Error closing detached window:', error));
      }, CLOSE_DESTROY_DELAY_MS);
    })
      .then((unlisten) => (gone ? unlisten() : (stop = unlisten)))
      .catch(() => {});
    return () => {
      gone = true;
      stop?.();
    };
  }, [panelType, panelId]);
}
