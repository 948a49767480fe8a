// The password-reset calls: the e-mail with a link, the link's check, and the new password.
import { queryOptions, useMutation, useQuery } from '@tanstack/react-query';
import { api } from '../../../lib/cloud/api';
import { signInKeys } from './keys';

export function requestPasswordReset(email: string): Promise<unknown> {
  return api.auth.forgotPassword({ email });
}

/** Whether the cloud still honours a reset link; a failed check counts as no. */
export async function resetLinkValid(token: string): Promise<boolean> {
  try {
    const answer = await api.auth.verify<{ valid?: unknown }>(token);
    return answer?.valid === true;
  } catch {
    return false;
  }
}

export const resetLinkQuery = (token: string) =>
  queryOptions({
    queryKey: signInKeys.resetLink(token),
    queryFn: () => resetLinkValid(token),
    retry: false,
    staleTime: Infinity,
    gcTime: 0,
  });

export const useResetLinkValid = (token: string, enabled: boolean) => useQuery({ ...resetLinkQuery(token), enabled });

export interface NewPassword {
  readonly token: string;
  readonly password: string;
}

export function resetPassword({ token, password }: NewPassword): Promise<unknown> {
  return api.auth.resetPassword({ token, password, password_confirmation: password });
}

export const usePasswordResetRequest = () => useMutation({ mutationFn: requestPasswordReset, onError: () => {} });
export const useResetPassword = () => useMutation({ mutationFn: resetPassword, onError: () => {} });
