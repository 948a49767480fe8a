// What the e-mail gate says about a refused code, and how soon it may send another.
import { ApiError } from '../../../lib/cloud/api-error';

export const CODE_LENGTH = 6;
export const RESEND_COOLDOWN_MS = 30_000;
export const CHECK_FAILED = "Couldn't check that code — try again in a moment.";
export const RESEND_FAILED = "Couldn't send a new code — try again in a moment.";

export const codeDigits = (text: string) => text.replace(/\D/g, '').slice(0, CODE_LENGTH);

function refusalOf(error: ApiError): Record<string, unknown> | null {
  let parsed: unknown;
  try {
    parsed = JSON.parse(error.body);
  } catch {
    return null;
  }
  if (typeof parsed !== 'object' || parsed === null) return null;
  const record = parsed as Record<string, unknown>;
  const detail = 'detail' in record ? record.detail : record;
  return typeof detail === 'object' && detail !== null ? (detail as Record<string, unknown>) : null;
}

/** The gate's sentence for a code the cloud did not take. */
export function codeFailureMessage(error: unknown): string {
  if (!(error instanceof ApiError)) return CHECK_FAILED;
  const refusal = refusalOf(error);
  if (refusal?.error === 'invalid_code') {
    const left = refusal.attempts_left;
    if (typeof left === 'number' && left > 0) {
      return `That code doesn't match — ${left} ${left === 1 ? 'try' : 'tries'} left.`;
    }
    return "That code doesn't match.";
  }
  if (refusal?.error === 'code_expired') return 'That code has expired — send a fresh one below.';
  return CHECK_FAILED;
}
