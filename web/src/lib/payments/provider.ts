// The payment provider's own browser library, fetched on demand from its
// script host (the only one the host's content-security table allows). It
// cannot be pinned by an integrity hash: the provider serves it only from there.
import { loadStripe } from '@stripe/stripe-js/pure';
import { cachedLibrary, type PaymentInstance } from './types';

export const providerLibrary = cachedLibrary(
  async (publishableKey) => (await loadStripe(publishableKey)) as unknown as PaymentInstance | null,
);
