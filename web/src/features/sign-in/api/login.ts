import { useMutation } from '@tanstack/react-query';
import { api, type LoginAnswer } from '../../../lib/cloud/api';
import type { CloudUser } from '../../../stores/auth-store';
import { signInDeviceId } from './device-id';

export interface Credentials {
  readonly email: string;
  readonly password: string;
}

export type SignInResult =
  | { readonly kind: 'session'; readonly jwt: string; readonly refreshToken: string; readonly user: CloudUser }
  | { readonly kind: 'second-step' };

/** The password sign-in: a session, or word that a second step is needed. */
export async function signIn({ email, password }: Credentials): Promise<SignInResult> {
  const answer: LoginAnswer = await api.auth.login({ email: email.trim(), password, device_id: signInDeviceId() });
  if (answer.mfa_required || answer.mfa_setup_required) return { kind: 'second-step' };
  if (!answer.jwt || !answer.refresh_token || typeof answer.user !== 'object' || answer.user === null) {
    throw new Error('The sign-in answer had no session in it.');
  }
  return { kind: 'session', jwt: answer.jwt, refreshToken: answer.refresh_token, user: answer.user };
}

export function useSignIn() {
  // Failures are shown on the form, so the shared failure notice stays out of it.
  return useMutation({ mutationFn: signIn, onError: () => {} });
}
