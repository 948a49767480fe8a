// What billing's tests share: a payment library that collects a card at once,
// and a credit catalogue shaped like the cloud's.
import type { PaymentInstance } from '../../lib/payments';
import type { CreditPack, CustomAmounts } from './hooks/purchase-rules';

/** The payments module with a library whose fields are ready at once and whose confirmation collects "pm_new". */
export function collectingPayments<T extends object>(real: T): T {
  const instance: PaymentInstance = {
    elements: () => ({
      create: () => {
        let ready = () => {};
        return {
          on: (event, handler) => void (event === 'ready' && (ready = handler)),
          mount: () => queueMicrotask(() => ready()),
          destroy: () => {},
        };
      },
    }),
    confirmSetup: async () => ({ setupIntent: { payment_method: 'pm_new' } }),
  };
  return { ...real, paymentLibrary: async () => ({ load: async () => instance }) };
}

export const oneTier: CustomAmounts = {
  min_amount_cents: 500,
  max_amount_cents: 100_000,
  min_price: '$5',
  max_price: '$1,000',
  tiers: [{ min_amount_cents: 0, credits_per_cent: 1, bonus_credits_pct: 0 }],
};

export const threeTiers: CustomAmounts = {
  ...oneTier,
  tiers: [
    { min_amount_cents: 0, credits_per_cent: 1, bonus_credits_pct: 0 },
    { min_amount_cents: 5000, credits_per_cent: 1.1, bonus_credits_pct: 10 },
    { min_amount_cents: 10_000, credits_per_cent: 1.2, bonus_credits_pct: 20 },
  ],
};

/** A 500-credit pack for $5.00 with no deal, changed by `fields`. */
export const pack = (fields: Partial<CreditPack>): CreditPack => ({
  id: 'p',
  credits: 500,
  list_credits: 500,
  price: '$5.00',
  list_price: '$5.00',
  amount_cents: 500,
  list_amount_cents: 500,
  discount_style: 'bonus_credits',
  bonus_credits_pct: 0,
  discount_pct: 0,
  ...fields,
});
