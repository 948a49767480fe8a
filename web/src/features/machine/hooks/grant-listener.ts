// The page's one listener for native grant requests: main window, desktop shell only.
import { grantNative } from '../api/grant-requests';
import { isMainWindow } from '../../../lib/page/cross-window';
import { handleGrantRequest } from './consent-requests';
import { inDesktopShell } from './use-shell';

let started = false;

/** Registers `handleGrantRequest` once per page; never removed. */
export function startGrantRequests(): void {
  if (started || !inDesktopShell() || !isMainWindow()) return;
  started = true;
  void grantNative.listen((payload) => handleGrantRequest(payload));
}
