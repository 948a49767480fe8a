// The page's one action bridge, wired to the host and the cloud. Only the
// main window starts it, once, inside the desktop shell.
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

let started = false;

/** Starts the bridge for the page's life; does nothing outside the desktop shell or when already started. */
export function startActionBridge(): void {
  if (started) return;
  started = true;
  if (!isDesktopShell()) return;
  bridge.start();
}

export const { getDeviceId, registerDevice, handleActionRequest } = bridge;
