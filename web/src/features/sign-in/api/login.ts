import { useMutation } from '@tanstack/react-query';
import { api, type LoginAnswer } from '../../../lib/cloud/api';
import { isDesktopShell } from '../../../lib/native/native-call';
import { signInDeviceId } from './device-id';

export interface Credentials {
  readonly email: string;
  readonly password: string;
}

/** How this device names itself to the cloud. */
export const deviceName = () => (isDesktopShell() ? 'Olvy OS Desktop' : 'Browser');

/** The password sign-in of the app, naming this device; the address goes as typed. */
export function signIn({ email, password }: Credentials): Promise<LoginAnswer> {
  return api.auth.login({ email, password, device_id: signInDeviceId(), device_name: deviceName() });
}

/** A workspace's own sign-in page sends the credentials alone. */
export function signInToWorkspace({ email, password }: Credentials): Promise<LoginAnswer> {
  return api.auth.login({ email, password });
}

// Failures are shown on the form, so the shared failure notice stays out of these.
export const useSignIn = () => useMutation({ mutationFn: signIn, onError: () => {} });
export const useWorkspaceSignIn = () => useMutation({ mutationFn: signInToWorkspace, onError: () => {} });
