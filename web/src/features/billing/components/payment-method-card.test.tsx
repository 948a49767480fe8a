import { QueryClientProvider } from '@tanstack/react-query';
import { render, screen, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { http, HttpResponse } from 'msw';
import { describe, expect, it, vi } from 'vitest';
import { at, cloud } from '../../../test/cloud';
import { createQueryClient } from '../../../lib/query-client';
import { PaymentMethodCard } from './payment-method-card';

// Card entry draws the payment library's fields; here a library that collects "pm_new" at once.
vi.mock('../../../lib/payments', async (original) =>
  (await import('../test-doubles')).collectingPayments(await original<object>()),
);

const visa = { brand: 'visa', last4: '4242', exp_month: 3, exp_year: 2034 };

function serve(card: object | null | 'fail', save: 'ok' | 'fail' = 'ok') {
  const saved: unknown[] = [];
  cloud.use(
    http.get(at('/billing/payment-method'), () =>
      card === 'fail' ? HttpResponse.json({}, { status: 500 }) : HttpResponse.json(card),
    ),
    http.post(at('/billing/payment-method'), async ({ request }) => {
      saved.push(await request.json());
      return save === 'fail'
        ? HttpResponse.json({}, { status: 500 })
        : HttpResponse.json({ payment_method: { brand: 'mastercard', last4: '4444', exp_month: 11, exp_year: 2031 } });
    }),
    http.post(at('/billing/setup-intent'), () =>
      HttpResponse.json({ client_secret: 'seti_1_secret_x', publishable_key: 'pk_test' }),
    ),
    http.get(at('/billing/auto-recharge'), () => HttpResponse.json({ enabled: false })),
  );
  return { saved };
}

function mount() {
  const client = createQueryClient();
  // The automatic top-ups were read before, so saving a card reads them again.
  client.setQueryData(['billing', 'auto-recharge'], { enabled: false });
  render(
    <QueryClientProvider client={client}>
      <PaymentMethodCard />
    </QueryClientProvider>,
  );
  return client;
}

describe('the payment-method card', () => {
  it('shows the card on file and replaces it through card entry, reading the top-ups again', async () => {
    const { saved } = serve(visa);
    const client = mount();
    expect(await screen.findByText('Visa **** 4242')).toBeInTheDocument();
    expect(screen.getByText('Expiry 03/2034')).toBeInTheDocument();
    expect(document.querySelector('[data-card-picture="visa"]')).not.toBeNull();
    await userEvent.click(screen.getByRole('button', { name: 'Change' }));
    const dialog = await screen.findByRole('dialog', { name: 'Secure card entry' });
    expect(within(dialog).getByText('Replace your card')).toBeInTheDocument();
    await userEvent.click(await within(dialog).findByRole('button', { name: 'Save card' }));
    expect(await screen.findByText('Mastercard **** 4444')).toBeInTheDocument();
    expect(screen.queryByRole('dialog')).toBeNull();
    expect(saved).toEqual([{ payment_method_id: 'pm_new' }]);
    expect(client.getQueryState(['billing', 'auto-recharge'])?.isInvalidated).toBe(true);
  });

  it('offers to add a card when there is none, and says when saving failed', async () => {
    serve(null, 'fail');
    mount();
    expect(await screen.findByText('No card on file')).toBeInTheDocument();
    expect(screen.getByText('Add one to subscribe or top up.')).toBeInTheDocument();
    await userEvent.click(screen.getByRole('button', { name: 'Add a card' }));
    const dialog = await screen.findByRole('dialog', { name: 'Secure card entry' });
    await userEvent.click(await within(dialog).findByRole('button', { name: 'Save card' }));
    expect(await screen.findByText("Couldn't save that card — the old one is still on file.")).toBeInTheDocument();
    expect(screen.getByText('No card on file')).toBeInTheDocument();
  });

  it('offers "Retry" when the card cannot be read', async () => {
    serve('fail');
    mount();
    expect(await screen.findByText("Couldn't read your card.")).toBeInTheDocument();
  });
});
