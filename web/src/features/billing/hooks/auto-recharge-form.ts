// The automatic top-up form's rules: the fields' first values, what typing
// keeps, and the checks before a save.
import type { AutoRecharge } from '../api/billing-queries';

export interface RechargeFields {
  /** Credits, digits only. */
  readonly threshold: string;
  /** Credits, digits only. */
  readonly target: string;
  /** Dollars a month, digits only. */
  readonly cap: string;
}

const positiveNumber = (value: unknown): number | null =>
  typeof value === 'number' && Number.isFinite(value) && value > 0 ? value : null;

/** The fields from the first answer: its own values, else its defaults, each with a sane fallback. */
export function initialFields(settings: AutoRecharge): RechargeFields {
  const defaults = settings.defaults ?? settings;
  const pick = (field: 'threshold_credits' | 'target_credits' | 'monthly_cap_cents') =>
    positiveNumber(settings[field]) ?? positiveNumber(defaults[field]) ?? 0;
  const threshold = Math.round(pick('threshold_credits'));
  const shownThreshold = threshold >= 100 ? threshold : 500;
  const target = Math.round(pick('target_credits'));
  const cap = pick('monthly_cap_cents');
  return {
    threshold: String(shownThreshold),
    target: String(target > shownThreshold && target >= 500 ? target : 2000),
    cap: String(cap >= 1000 ? Math.round(cap / 100) : 100),
  };
}

/** What a field keeps of what was typed: its digits. */
export const digitsOnly = (typed: string): string => typed.replace(/[^0-9]/g, '');

export type RechargeSave =
  | {
      readonly ok: true;
      readonly body: { threshold_credits: number; target_credits: number; monthly_cap_cents: number };
    }
  | { readonly ok: false; readonly message: string };

/** The three checks in order; the first failure is the answer. */
export function checkSave(fields: RechargeFields): RechargeSave {
  const threshold = Number.parseInt(fields.threshold, 10);
  const target = Number.parseInt(fields.target, 10);
  const cap = Number.parseInt(fields.cap, 10);
  if (!(threshold > 0)) return { ok: false, message: 'Enter the balance to top up at, like 500.' };
  if (!(target > threshold)) {
    return { ok: false, message: 'The top-up target has to be above the balance it triggers at.' };
  }
  if (!(cap > 0)) return { ok: false, message: 'Enter a monthly limit, like 100.' };
  return {
    ok: true,
    body: { threshold_credits: threshold, target_credits: target, monthly_cap_cents: Math.round(cap * 100) },
  };
}
