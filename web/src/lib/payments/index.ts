// The payment library this build carries; the other one is left out of the bundle.
import type { PaymentLibrary } from './types';

declare const __OLVY_PAYMENTS__: 'provider' | 'standin';

export async function paymentLibrary(): Promise<PaymentLibrary> {
  if (__OLVY_PAYMENTS__ === 'standin') return (await import('./standin')).standinLibrary;
  return (await import('./provider')).providerLibrary;
}

export * from './types';
