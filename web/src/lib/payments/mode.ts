// Which payment library a build carries. A build that talks to the local
// stand-in (no cloud address set) uses the stand-in library, so no run against
// it reaches the real payment provider; a build for a real cloud uses the provider.

export type PaymentsMode = 'provider' | 'standin';

export interface PaymentsEnv {
  readonly VITE_OLVY_PAYMENTS?: string;
  readonly VITE_OLVY_CLOUD_URL?: string;
}

export function paymentsMode(env: PaymentsEnv): PaymentsMode {
  const chosen = env.VITE_OLVY_PAYMENTS?.trim();
  if (chosen === 'provider' || chosen === 'standin') return chosen;
  return env.VITE_OLVY_CLOUD_URL?.trim() ? 'provider' : 'standin';
}
