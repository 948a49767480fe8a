// The stand-in payment library, for builds that talk to the local cloud
// stand-in: it loads no script, draws a plain test box where the hosted fields
// go, and asks the stand-in how the fields load and how a confirmation ends.
import { BASE_URL } from '../cloud/cloud-client';
import type { ConfirmSetupResult, PaymentElement, PaymentElements, PaymentInstance, PaymentLibrary } from './types';

const readJson = async (response: Response): Promise<unknown> => {
  const text = await response.text();
  return text === '' ? {} : JSON.parse(text);
};

function standinElement(origin: string): PaymentElement {
  const handlers = new Map<string, () => void>();
  let box: HTMLElement | null = null;
  let gone = false;
  return {
    on(event, handler) {
      handlers.set(event, handler);
    },
    mount(container) {
      box = document.createElement('div');
      box.dataset.standinCard = '';
      box.textContent = 'Test card (stand-in)';
      Object.assign(box.style, {
        padding: '14px',
        border: '1px dashed rgba(255,255,255,0.25)',
        borderRadius: '10px',
        fontFamily: 'inherit',
        fontSize: '12.5px',
        color: 'rgba(255,255,255,0.72)',
      });
      container.append(box);
      void fetch(`${origin}/payments/element`)
        .then(readJson)
        .then((answer) => (answer as { state?: string }).state)
        .catch(() => 'loaderror')
        .then((state) => {
          if (!gone) handlers.get(state === 'ready' ? 'ready' : 'loaderror')?.();
        });
    },
    destroy() {
      gone = true;
      box?.remove();
      box = null;
    },
  };
}

export function standinInstance(origin: string): PaymentInstance {
  let clientSecret = '';
  return {
    elements(options): PaymentElements {
      clientSecret = options.clientSecret;
      return { create: () => standinElement(origin) };
    },
    async confirmSetup(): Promise<ConfirmSetupResult> {
      const response = await fetch(`${origin}/payments/confirm-setup`, {
        method: 'POST',
        headers: { 'Content-Type': 'application/json' },
        body: JSON.stringify({ client_secret: clientSecret }),
      });
      const answer = (await readJson(response)) as { payment_method?: string; error?: { message?: string } };
      if (answer.error) return { error: answer.error };
      return { setupIntent: { payment_method: answer.payment_method ?? null } };
    },
  };
}

export const standinLibrary: PaymentLibrary = {
  load: async () => standinInstance(BASE_URL),
};
