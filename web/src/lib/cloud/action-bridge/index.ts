// The page's one action bridge, wired to the host and the cloud. Only the
// main window's shell starts it, inside the desktop shell, once per session.
import { api, directApi } from '../api';
import { cloudClient } from '../cloud-client';
import { systemClock } from '../../clock';
import { getHostPlatform, platformLabel, platformWords } from '../../page/host-platform';
import { invokeNative, isDesktopShell } from '../../native/native-call';
import { createActionBridge } from './action-bridge';
import { runLocalAction } from './verbs';

export { runLocalAction, unsupportedVerb } from './verbs';

const bridge = createActionBridge({
  invoke: invokeNative,
  cloud: {
    register: (device) => directApi.localActions.register(device),
    claim: (handle) => directApi.localActions.claim(handle),
    result: (outcome) => directApi.localActions.result(outcome),
  },
  describeDevice: async () => {
    const { os } = await getHostPlatform();
    return { name: platformWords(os).thisMachineTitle, platform: platformLabel(os) };
  },
  openStream: (address, handlers) => cloudClient.createManagedEventSource(address, handlers),
  streamAddress: () => (cloudClient.sessionToken() ? api.conversations.tenantStreamUrl() : null),
  runLocalAction: (verb, args, actor) => runLocalAction(verb, args, actor),
  clock: systemClock,
  randomId: () => crypto.randomUUID(),
  log: console,
});

/**
 * Starts the bridge for the signed-in session of the main window; answers the
 * function that stops it when the session ends. Does nothing outside the desktop shell.
 */
export function startActionBridge(): () => void {
  if (!isDesktopShell()) return () => {};
  return bridge.start();
}

export const { getDeviceId, registerDevice, handleActionRequest } = bridge;
