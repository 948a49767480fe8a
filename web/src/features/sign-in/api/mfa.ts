// The second-factor calls of signing in and of setting an authenticator up.
import { useMutation } from '@tanstack/react-query';
import { api, type LoginAnswer } from '../../../lib/cloud/api';

export interface MfaCode {
  readonly mfaToken: string;
  readonly code: string;
}

export function verifySecondFactor({ mfaToken, code }: MfaCode): Promise<LoginAnswer> {
  return api.auth.mfaVerify<LoginAnswer>({ mfa_token: mfaToken, code });
}

export function sendSignInCode(mfaToken: string): Promise<unknown> {
  return api.auth.mfaEmailCode({ mfa_token: mfaToken });
}

export interface Enrolment {
  readonly qr: string;
  readonly secret: string;
}

export async function startAuthenticatorSetup(): Promise<Enrolment> {
  const answer = await api.auth.mfaSetup<{ qr_data_uri?: unknown; secret?: unknown }>();
  return {
    qr: typeof answer?.qr_data_uri === 'string' ? answer.qr_data_uri : '',
    secret: typeof answer?.secret === 'string' ? answer.secret : '',
  };
}

export async function confirmAuthenticator(code: string): Promise<string[]> {
  const answer = await api.auth.mfaConfirm<{ backup_codes?: unknown }>({ code });
  const codes = answer?.backup_codes;
  return Array.isArray(codes) ? codes.filter((c): c is string => typeof c === 'string') : [];
}

export const useVerifySecondFactor = () => useMutation({ mutationFn: verifySecondFactor, onError: () => {} });
export const useSendSignInCode = () => useMutation({ mutationFn: sendSignInCode, onError: () => {} });
export const useStartAuthenticatorSetup = () => useMutation({ mutationFn: startAuthenticatorSetup, onError: () => {} });
export const useConfirmAuthenticator = () => useMutation({ mutationFn: confirmAuthenticator, onError: () => {} });
