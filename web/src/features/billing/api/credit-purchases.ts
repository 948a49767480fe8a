// Buying credits: the catalogue of packs, a purchase, and the offers that cover
// a shortfall. A purchase answered at all is told by its status; a failure
// without an answer may still have charged, so callers tell the two apart.
import { queryOptions } from '@tanstack/react-query';
import { api, directApi } from '../../../lib/cloud/api';
import { ApiError } from '../../../lib/cloud/api-error';
import { openExternalUrl } from '../../../lib/safe-links';
import type { CreditPack, CustomAmounts } from '../hooks/purchase-rules';
import { BILLING_KEY } from './billing-queries';

export interface CreditCatalogue {
  readonly unit: string;
  readonly packs: readonly CreditPack[];
  readonly custom?: CustomAmounts | null;
}

const catalogueOf = (answer: unknown): CreditCatalogue => {
  const fields = (answer ?? {}) as Partial<CreditCatalogue>;
  return {
    unit: typeof fields.unit === 'string' && fields.unit !== '' ? fields.unit : 'credits',
    packs: Array.isArray(fields.packs) ? fields.packs : [],
    custom: fields.custom ?? null,
  };
};

export const creditPacksQuery = () =>
  queryOptions({
    queryKey: [...BILLING_KEY, 'credit-packs'],
    queryFn: async () => catalogueOf(await directApi.credits.packs()),
    staleTime: 60_000,
    retry: false,
  });

export type PurchaseRequest = { readonly pack_id: string } | { readonly amount_cents: number };

export interface PurchaseAnswer {
  readonly status: string;
  readonly credits?: number | null;
}

export async function buyCredits(request: PurchaseRequest, paymentMethodId?: string): Promise<PurchaseAnswer> {
  const answer = (await api.billing.creditsTopUp({
    ...request,
    embedded: true,
    ...(paymentMethodId ? { payment_method_id: paymentMethodId } : {}),
  })) as Partial<PurchaseAnswer> | null;
  return { status: typeof answer?.status === 'string' ? answer.status : '', credits: answer?.credits ?? null };
}

/** True when the cloud answered with a failure; false when no answer came at all. */
export const wasAnswered = (error: unknown): error is ApiError => error instanceof ApiError;

export interface Offer {
  readonly id: string;
  readonly shortfall_credits: number;
  readonly top_up?: {
    readonly amount_cents: number;
    readonly credits: number;
    readonly covers_shortfall: boolean;
  } | null;
  readonly recommended?: string | null;
  readonly recommended_reason?: string | null;
}

/** One credit is a thousand millicredits; the smallest offer is for one. */
export const shortfallMillicredits = (credits: number): number => Math.max(1, Math.ceil(credits * 1000));

export const offerQuery = (context: string, millicredits: number) =>
  queryOptions({
    queryKey: ['offer', context, millicredits],
    queryFn: async () => ((await directApi.credits.createOffer(millicredits, context)) ?? null) as Offer | null,
    staleTime: 30_000,
    retry: false,
  });

export interface Acceptance {
  readonly status?: string | null;
  readonly checkout_url?: string | null;
  readonly credits_granted?: number | null;
}

export const acceptOffer = async (offerId: string): Promise<Acceptance> =>
  ((await directApi.credits.acceptOffer(offerId)) ?? {}) as Acceptance;

/** The `error` a refusal names: in its JSON body's `detail`, else in the body itself. */
export function refusalCode(error: ApiError): string | null {
  let parsed: unknown;
  try {
    parsed = JSON.parse(error.body);
  } catch {
    return null;
  }
  const outer = (parsed ?? {}) as { detail?: unknown; error?: unknown };
  const inner = (typeof outer.detail === 'object' && outer.detail !== null ? outer.detail : outer) as {
    error?: unknown;
  };
  return typeof inner.error === 'string' ? inner.error : null;
}

/** Opens the billing portal where a card is added; throws when it cannot. */
export async function openCardPortal(): Promise<void> {
  const answer = (await api.billing.getPortal('payment_method_update')) as { portal_url?: unknown } | null;
  if (typeof answer?.portal_url !== 'string') throw new Error('The portal answer has no address.');
  await openExternalUrl(answer.portal_url);
}
