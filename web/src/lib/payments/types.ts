// What card entry needs of a payment library: an instance per publishable key,
// hosted fields made from a set-up secret, and the confirmation that turns the
// entered card into a payment method id. The card itself never reaches this page.

export interface PaymentAppearance {
  readonly theme: 'night';
  readonly variables: Readonly<Record<string, string>>;
  readonly rules: Readonly<Record<string, Readonly<Record<string, string>>>>;
}

export interface PaymentElement {
  mount(container: HTMLElement): void;
  on(event: 'ready' | 'loaderror', handler: () => void): void;
  destroy(): void;
}

export interface PaymentElements {
  create(type: 'payment', options: { readonly layout: 'tabs' }): PaymentElement;
}

export interface ConfirmSetupResult {
  readonly error?: { readonly message?: string } | null;
  readonly setupIntent?: { readonly payment_method?: string | { readonly id?: string } | null } | null;
}

export interface PaymentInstance {
  elements(options: { readonly clientSecret: string; readonly appearance: PaymentAppearance }): PaymentElements;
  confirmSetup(options: {
    readonly elements: PaymentElements;
    readonly redirect: 'if_required';
    readonly confirmParams: Record<string, never>;
  }): Promise<ConfirmSetupResult>;
}

export interface PaymentLibrary {
  /** The library's instance for `publishableKey`, loaded once for the life of the page. */
  load(publishableKey: string): Promise<PaymentInstance>;
}

/** Keeps one load per key; a failed load is forgotten, so the next caller tries again. */
export function cachedLibrary(load: (publishableKey: string) => Promise<PaymentInstance | null>): PaymentLibrary {
  const loads = new Map<string, Promise<PaymentInstance>>();
  return {
    load(publishableKey) {
      const known = loads.get(publishableKey);
      if (known) return known;
      const loading = load(publishableKey).then((instance) => {
        if (!instance) throw new Error('The payment library did not load.');
        return instance;
      });
      loads.set(publishableKey, loading);
      loading.catch(() => {
        if (loads.get(publishableKey) === loading) loads.delete(publishableKey);
      });
      return loading;
    },
  };
}
