// The billing reads: one key prefix, "billing", so one invalidation refreshes every billing view.
// A failed read shows its card's "Retry" at once instead of retrying behind it.
import { queryOptions } from '@tanstack/react-query';
import { api, directApi } from '../../../lib/cloud/api';

export const BILLING_KEY = ['billing'] as const;

export const billingKeys = {
  wallet: [...BILLING_KEY, 'wallet'],
  ledger: [...BILLING_KEY, 'ledger'],
  costs: [...BILLING_KEY, 'costs', 8],
  meter: [...BILLING_KEY, 'costs', 'meter'],
  autoRecharge: [...BILLING_KEY, 'auto-recharge'],
} as const;

const MINUTE_MS = 60_000;
export const LEDGER_LIMIT = 500;
export const REPORTS_LIMIT = 8;

export interface Pool {
  readonly remaining_credits: number;
  readonly granted_credits: number;
}

export interface Wallet {
  readonly total_credits: number;
  readonly live_burn_24h_credits?: number;
  readonly buckets?: { readonly plan?: Pool; readonly purchased?: Pool; readonly earned?: Pool };
  readonly overdrawn_credits?: number;
  readonly deficit_credits?: number;
  readonly forfeited_credits?: number;
  readonly reserved_credits?: number;
}

export interface Drain {
  readonly created_at: string;
  readonly millicredits: number;
  readonly refunded_at?: string | null;
}

export interface FinishedWork {
  readonly task_id: string;
  readonly what_was_asked: string;
  readonly helper_name?: string | null;
  readonly finalized_at?: string | null;
  readonly cost_credits: number | null;
  readonly time_saved_seconds: number | null;
}

export interface Costs {
  readonly balance_credits?: number | null;
  readonly granted_credits?: number | null;
  readonly reports: readonly FinishedWork[];
}

export interface AutoRechargeLimits {
  readonly threshold_credits?: number | null;
  readonly target_credits?: number | null;
  readonly monthly_cap_cents?: number | null;
}

export interface AutoRecharge extends AutoRechargeLimits {
  readonly enabled: boolean;
  readonly defaults?: AutoRechargeLimits | null;
  readonly cents_per_credit?: number | null;
  readonly month_spend_cents?: number | null;
}

const listOf = <T>(answer: unknown, field: string): T[] => {
  const items = (answer as Record<string, unknown> | null)?.[field];
  return Array.isArray(items) ? (items as T[]) : [];
};

const costsOf = (answer: unknown): Costs => ({
  ...(answer as Omit<Costs, 'reports'>),
  reports: listOf<FinishedWork>(answer, 'reports'),
});

export const walletQuery = () =>
  queryOptions({
    queryKey: billingKeys.wallet,
    queryFn: async () => (await directApi.credits.wallet()) as Wallet,
    refetchInterval: MINUTE_MS,
    staleTime: 10_000,
    retry: false,
  });

export const ledgerQuery = () =>
  queryOptions({
    queryKey: billingKeys.ledger,
    queryFn: async () => listOf<Drain>(await directApi.credits.ledger(LEDGER_LIMIT), 'drains'),
    refetchInterval: MINUTE_MS,
    staleTime: 10_000,
    retry: false,
  });

export const costsQuery = () =>
  queryOptions({
    queryKey: billingKeys.costs,
    queryFn: async () => costsOf(await api.billing.getCosts(REPORTS_LIMIT)),
    staleTime: 30_000,
    retry: false,
  });

/** The balance alone, for the credits pill. */
export const meterQuery = () =>
  queryOptions({
    queryKey: billingKeys.meter,
    queryFn: async () => costsOf(await api.billing.getCosts(1)),
    refetchInterval: MINUTE_MS,
    staleTime: 30_000,
    retry: false,
  });

export const autoRechargeQuery = () =>
  queryOptions({
    queryKey: billingKeys.autoRecharge,
    queryFn: async () => (await directApi.credits.autoRecharge()) as AutoRecharge,
    staleTime: 30_000,
    retry: false,
  });

/** Changes the automatic top-up settings; the answer is the whole record. */
export const saveAutoRecharge = async (changes: Record<string, unknown>) =>
  (await directApi.credits.updateAutoRecharge(changes)) as AutoRecharge;

export interface SetupIntent {
  readonly client_secret: string;
  readonly publishable_key: string;
}

/** A fresh card set-up for one opening of card entry. */
export async function createSetupIntent(): Promise<SetupIntent> {
  const answer = (await directApi.credits.setupIntent()) as Partial<SetupIntent> | null;
  if (typeof answer?.client_secret !== 'string' || typeof answer.publishable_key !== 'string') {
    throw new Error('The card set-up answer is incomplete.');
  }
  return { client_secret: answer.client_secret, publishable_key: answer.publishable_key };
}

export interface Invoice {
  readonly id: string;
  /** Unix seconds. */
  readonly created: number;
  readonly kind?: string | null;
  readonly description?: string | null;
  readonly amount_paid: number;
  readonly currency?: string | null;
  readonly credits?: number | null;
  readonly status?: string | null;
  readonly invoice_pdf?: string | null;
}

export const INVOICES_LIMIT = 12;

export const invoicesQuery = () =>
  queryOptions({
    queryKey: [...BILLING_KEY, 'invoices'],
    queryFn: async () => listOf<Invoice>(await directApi.credits.invoices(INVOICES_LIMIT), 'invoices'),
    staleTime: 60_000,
    retry: false,
  });

export interface PaymentMethod {
  readonly brand?: string | null;
  readonly last4?: string | null;
  readonly exp_month?: number | null;
  readonly exp_year?: number | null;
}

const cardOf = (answer: unknown): PaymentMethod | null =>
  answer && typeof answer === 'object' && typeof (answer as PaymentMethod).last4 === 'string'
    ? (answer as PaymentMethod)
    : null;

export const paymentMethodQuery = () =>
  queryOptions({
    queryKey: [...BILLING_KEY, 'payment-method'],
    queryFn: async () => cardOf(await api.billing.getPaymentMethod()),
    staleTime: 60_000,
    retry: false,
  });

/** Keeps a collected card on file; answers the card as the cloud now shows it. */
export async function savePaymentMethod(paymentMethodId: string): Promise<PaymentMethod | null> {
  const answer = (await api.billing.savePaymentMethod(paymentMethodId)) as { payment_method?: unknown } | null;
  return cardOf(answer?.payment_method);
}
