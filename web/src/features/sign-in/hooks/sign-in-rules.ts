// The rules of the sign-in pages, kept apart from what renders them: what the
// form refuses before sending, which sentence a failed sign-in shows, and where
// a finished sign-in lands.
import { userMessage } from '../../../lib/cloud/api-error';
import type { LoginAnswer } from '../../../lib/cloud/api';
import type { CloudUser } from '../../../stores/auth-store';

export const CODE_LENGTH = 6;
export const MIN_PASSWORD_LENGTH = 8;
/** Below this window width a business workspace opens in the compact shell. */
export const COMPACT_MAX_WIDTH = 768;

export const NEEDS_PASSWORD = 'Your account needs a password. Check your email for a reset link.';
export const TOO_MANY = 'Too many attempts. Try again later.';
export const BAD_CREDENTIALS = 'Invalid email or password.';
export const UNREACHABLE = 'Cannot reach server. Check your internet connection.';
export const SIGN_IN_FALLBACK = "Couldn't sign you in. Try again.";

/** What stops the form before anything is sent, or null when both fields are filled. */
export function credentialProblem(email: string, password: string): string | null {
  const noEmail = email.trim() === '';
  if (noEmail && password === '') return 'Enter your email and password.';
  if (noEmail) return 'Enter your email.';
  if (password === '') return 'Enter your password.';
  return null;
}

export interface SignInFailure {
  readonly message: string;
  /** The account has no password yet: a reset e-mail goes out. */
  readonly sendReset: boolean;
}

const textOf = (error: unknown) => (error instanceof Error ? error.message : String(error ?? ''));

/** The sign-in page's sentence for a failure, chosen by the failure's own words in this order. */
export function signInFailure(error: unknown): SignInFailure {
  const text = textOf(error);
  if (text.includes('password_not_set')) return { message: NEEDS_PASSWORD, sendReset: true };
  if (text.includes('429')) return { message: TOO_MANY, sendReset: false };
  if (/Failed to fetch|NetworkError|fetch/.test(text)) return { message: UNREACHABLE, sendReset: false };
  if (text.includes('401') || text.includes('Invalid')) return { message: BAD_CREDENTIALS, sendReset: false };
  return { message: userMessage(error, SIGN_IN_FALLBACK), sendReset: false };
}

/** The branded page knows fewer cases: anything unnamed reads as bad credentials. */
export function brandedSignInFailure(error: unknown): SignInFailure {
  const text = textOf(error);
  if (text.includes('password_not_set')) return { message: NEEDS_PASSWORD, sendReset: true };
  if (text.includes('429')) return { message: TOO_MANY, sendReset: false };
  return { message: BAD_CREDENTIALS, sendReset: false };
}

export type SignInStep =
  | { readonly kind: 'mfa'; readonly path: '/mfa/verify' | '/mfa/setup'; readonly mfaToken: string }
  | { readonly kind: 'session'; readonly jwt: string; readonly refreshToken: string; readonly user: CloudUser }
  | { readonly kind: 'none' };

const isRecord = (value: unknown): value is Record<string, unknown> =>
  typeof value === 'object' && value !== null && !Array.isArray(value);

/** What a sign-in answer asks for next; an answer of any other shape asks for nothing. */
export function nextStep(answer: LoginAnswer | undefined): SignInStep {
  if (!isRecord(answer)) return { kind: 'none' };
  const token = typeof answer.mfa_token === 'string' ? answer.mfa_token : '';
  if (answer.mfa_required) return { kind: 'mfa', path: '/mfa/verify', mfaToken: token };
  if (answer.mfa_setup_required) return { kind: 'mfa', path: '/mfa/setup', mfaToken: token };
  if (
    typeof answer.jwt === 'string' &&
    answer.jwt &&
    typeof answer.refresh_token === 'string' &&
    isRecord(answer.user)
  ) {
    return { kind: 'session', jwt: answer.jwt, refreshToken: answer.refresh_token, user: answer.user as CloudUser };
  }
  return { kind: 'none' };
}

/** Where a full session lands: the world once the first run is done, else the first run. */
export const landingFor = (user: CloudUser) => (user.onboarding_complete === true ? '/' : '/onboarding');

/** Where a branded sign-in lands: the compact shell in a narrow window. */
export const brandedLanding = (slug: string, width: number) =>
  width < COMPACT_MAX_WIDTH ? `/m/${encodeURIComponent(slug)}` : '/';

/** Typed or pasted text as a code: digits only, at most six. */
export const codeDigits = (text: string) => text.replace(/\D/g, '').slice(0, CODE_LENGTH);

/** The one-time token the multi-factor pages were sent with, if any. */
export function mfaTokenOf(state: unknown): string | null {
  if (!isRecord(state)) return null;
  const token = state.mfaToken;
  return typeof token === 'string' && token !== '' ? token : null;
}

/** What stops a new password before it is sent. */
export function newPasswordProblem(password: string, confirmation: string): string | null {
  if (password !== confirmation) return "Passwords don't match.";
  if (password.length < MIN_PASSWORD_LENGTH) return `Password must be at least ${MIN_PASSWORD_LENGTH} characters.`;
  return null;
}
