// A request to the main assistant from a configuration surface. The assistant
// listens in the main window only, so a request made in a detached window
// (a dashboard or canvas torn out of the main one) is sent there and raised
// again as the same window event.
import { emitToMain, isMainWindow, registerReplay } from './cross-window';

export const CONFIG_REQUEST_EVENT = 'olvy-config-request';
export const CONFIG_REQUEST_XWIN_EVENT = 'xwin:config-request';

/** `source` and `message` with the surface's own keys (a dashboard's name and id, a node, ...). */
export interface ConfigRequestDetail {
  readonly source: string;
  readonly message: string;
  readonly [key: string]: unknown;
}

const raise = (detail: ConfigRequestDetail) => window.dispatchEvent(new CustomEvent(CONFIG_REQUEST_EVENT, { detail }));

export function requestConfiguration(detail: ConfigRequestDetail): void {
  if (isMainWindow()) raise(detail);
  else emitToMain(CONFIG_REQUEST_XWIN_EVENT, detail);
}

const isRequest = (value: unknown): value is ConfigRequestDetail =>
  typeof value === 'object' &&
  value !== null &&
  !Array.isArray(value) &&
  typeof (value as { source?: unknown }).source === 'string' &&
  typeof (value as { message?: unknown }).message === 'string';

/** In main: a detached window's request, raised as if made here; anything else is ignored. */
registerReplay(CONFIG_REQUEST_XWIN_EVENT, (payload) => {
  if (isRequest(payload)) raise(payload);
});
