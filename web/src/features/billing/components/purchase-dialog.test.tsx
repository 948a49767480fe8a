import { QueryClientProvider } from '@tanstack/react-query';
import { render, screen, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { http, HttpResponse } from 'msw';
import { describe, expect, it, vi } from 'vitest';
import { at, cloud } from '../../../test/cloud';
import { createQueryClient } from '../../../lib/query-client';
import { pack, threeTiers } from '../test-doubles';
import { CreditUsageTopUp } from './credit-usage-top-up';

// Card entry draws the payment library's fields; here a library that collects a card at once.
vi.mock('../../../lib/payments', async (original) =>
  (await import('../test-doubles')).collectingPayments(await original<object>()),
);

const catalogue = {
  unit: 'credits',
  packs: [
    pack({ id: 'p500' }),
    pack({
      id: 'p2200',
      credits: 2200,
      list_credits: 2000,
      price: '$20.00',
      list_price: '$20.00',
      amount_cents: 2000,
      list_amount_cents: 2000,
      bonus_credits_pct: 10,
      featured: true,
    }),
    pack({
      id: 'p5000',
      credits: 5000,
      list_credits: 5000,
      price: '$45.00',
      list_price: '$50.00',
      amount_cents: 4500,
      list_amount_cents: 5000,
      discount_style: 'price',
      discount_pct: 20,
    }),
  ],
  custom: threeTiers,
};

type Answer = { status: string; credits?: number } | 500 | 'none';

/** The cloud answers purchases in the given order, and records each request. */
function serve(...answers: Answer[]) {
  const bought: unknown[] = [];
  cloud.use(
    http.get(at('/billing/credit-packs'), () => HttpResponse.json(catalogue)),
    http.post(at('/billing/credits-top-up'), async ({ request }) => {
      bought.push(await request.json());
      const answer = answers.shift() ?? { status: 'granted', credits: 1 };
      if (answer === 'none') return HttpResponse.error();
      if (answer === 500) return HttpResponse.json({}, { status: 500 });
      return HttpResponse.json(answer);
    }),
    http.post(at('/billing/setup-intent'), () =>
      HttpResponse.json({ client_secret: 'seti_1_secret_x', publishable_key: 'pk_test' }),
    ),
  );
  return { bought };
}

async function openDialog() {
  const client = createQueryClient();
  // Views that were read before the purchase, to see what it refreshes.
  for (const key of [
    ['billing', 'wallet'],
    ['billing', 'invoices'],
    ['billing', 'costs', 'meter'],
  ]) {
    client.setQueryData(key, {});
  }
  render(
    <QueryClientProvider client={client}>
      <CreditUsageTopUp />
    </QueryClientProvider>,
  );
  const topUp = await screen.findByRole('button', { name: 'Top up — 20% off' });
  await userEvent.click(topUp);
  const dialog = await screen.findByRole('dialog', { name: 'Get more credits' });
  await within(dialog).findByRole('group', { name: 'Top-up amounts' });
  const stale = (key: string[]) => client.getQueryState(key)?.isInvalidated === true;
  return { dialog, topUp, stale };
}

const pack500 = '500 credits for $5.00';

describe('the purchase dialog', () => {
  it('offers the packs by their labels, the own amount with its tier bonus, and the footer', async () => {
    serve();
    const { dialog } = await openDialog();
    const packs = within(within(dialog).getByRole('group', { name: 'Top-up amounts' })).getAllByRole('button');
    expect(packs.map((each) => each.getAttribute('aria-label'))).toEqual([
      pack500,
      '2,200 credits for $20.00, was 2,000 credits',
      '5,000 credits for $45.00, was $50.00',
    ]);
    expect(packs[0]).toHaveFocus();
    const amount = within(dialog).getByRole('textbox', { name: 'Amount to spend, between $5 and $1,000' });
    expect(amount).toHaveAttribute('placeholder', '5');
    expect(amount).toHaveAttribute('inputmode', 'decimal');
    expect(within(dialog).getByRole('button', { name: 'Enter an amount' })).toBeDisabled();
    await userEvent.type(amount, '1,00');
    expect(within(dialog).getByText('Enter a dollar amount, like 25 or 25.50.')).toBeInTheDocument();
    await userEvent.clear(amount);
    await userEvent.type(amount, '75');
    expect(within(dialog).getByRole('button', { name: 'Buy 8,250 credits' })).toBeEnabled();
    expect(within(dialog).getByText(/includes \+10% bonus credits/)).toBeInTheDocument();
    expect(
      within(dialog).getByText("Payment happens on Stripe's own secure page — we never see or store your card."),
    ).toBeInTheDocument();
  });

  it('keeps Tab inside, and gives the focus back to "Top up" on Escape', async () => {
    serve();
    const { dialog, topUp } = await openDialog();
    const close = within(dialog).getByRole('button', { name: 'Close' });
    close.focus();
    await userEvent.tab({ shift: true });
    // The buy button waits for an amount, so the last stop is the amount field.
    expect(within(dialog).getByRole('button', { name: 'Enter an amount' })).toBeDisabled();
    expect(within(dialog).getByRole('textbox')).toHaveFocus();
    await userEvent.tab();
    expect(close).toHaveFocus();
    await userEvent.keyboard('{Escape}');
    expect(screen.queryByRole('dialog')).toBeNull();
    expect(topUp).toHaveFocus();
  });

  it('asks for a card, then buys the same pack with it and refreshes the billing views', async () => {
    const { bought } = serve({ status: 'needs_payment_method' }, { status: 'granted', credits: 500 });
    const { dialog, stale } = await openDialog();
    await userEvent.click(within(dialog).getByRole('button', { name: pack500 }));
    const entry = await screen.findByRole('dialog', { name: 'Secure card entry' });
    expect(within(entry).getAllByText('500 credits')).not.toHaveLength(0);
    await userEvent.click(await within(entry).findByRole('button', { name: 'Subscribe · $5.00' }));
    expect(await within(dialog).findByText("500 credits landed — you're set.")).toBeInTheDocument();
    expect(screen.queryByRole('dialog', { name: 'Secure card entry' })).toBeNull();
    expect(bought).toEqual([
      { pack_id: 'p500', embedded: true },
      { pack_id: 'p500', embedded: true, payment_method_id: 'pm_new' },
    ]);
    expect([
      stale(['billing', 'wallet']),
      stale(['billing', 'invoices']),
      stale(['billing', 'costs', 'meter']),
    ]).toEqual([true, true, true]);
  });

  it('leaves the card entry usable after a decline, with the decline said there', async () => {
    serve({ status: 'needs_payment_method' }, { status: 'declined' });
    const { dialog } = await openDialog();
    await userEvent.click(within(dialog).getByRole('button', { name: pack500 }));
    const entry = await screen.findByRole('dialog', { name: 'Secure card entry' });
    await userEvent.click(await within(entry).findByRole('button', { name: 'Subscribe · $5.00' }));
    const declined = 'That card was declined — nothing was charged. Try another card.';
    expect(await within(entry).findByText(declined)).toBeInTheDocument();
    expect(within(entry).getByRole('button', { name: 'Subscribe · $5.00' })).not.toHaveAttribute('aria-disabled');
    expect(within(entry).getByRole('button', { name: 'Close' })).not.toHaveAttribute('aria-disabled');
    expect(within(dialog).getByText(declined)).toBeInTheDocument();
  });

  it.each([
    [
      'an unknown status',
      { status: 'held' } as Answer,
      "Couldn't complete that — nothing was charged. Try another card.",
      false,
    ],
    ['an error answer', 500 as Answer, "Couldn't complete that — nothing was charged. Try again.", false],
    [
      'no answer at all',
      'none' as Answer,
      "Couldn't confirm that purchase — check Transactions before trying again.",
      true,
    ],
  ])('tells %s in its own sentence', async (_case, answer, sentence, readsAgain) => {
    serve(answer);
    const { dialog, stale } = await openDialog();
    const amount = within(dialog).getByRole('textbox');
    await userEvent.type(amount, '25');
    await userEvent.click(within(dialog).getByRole('button', { name: 'Buy 2,500 credits' }));
    expect(await within(dialog).findByText(sentence)).toBeInTheDocument();
    expect(within(dialog).getByRole('button', { name: 'Buy 2,500 credits' })).toBeEnabled();
    expect([stale(['billing', 'wallet']), stale(['billing', 'invoices'])]).toEqual([readsAgain, readsAgain]);
  });

  it('forgets the outcome and the purchase waiting for a card when closed', async () => {
    serve(500, { status: 'needs_payment_method' });
    const { dialog } = await openDialog();
    await userEvent.click(within(dialog).getByRole('button', { name: pack500 }));
    const failed = "Couldn't complete that — nothing was charged. Try again.";
    expect(await within(dialog).findByText(failed)).toBeInTheDocument();
    await userEvent.click(within(dialog).getByRole('button', { name: pack500 }));
    const entry = await screen.findByRole('dialog', { name: 'Secure card entry' });
    await userEvent.click(within(entry).getByRole('button', { name: 'Close' }));
    await userEvent.click(within(dialog).getByRole('button', { name: 'Close' }));
    await userEvent.click(screen.getByRole('button', { name: 'Top up — 20% off' }));
    const again = await screen.findByRole('dialog', { name: 'Get more credits' });
    await within(again).findByRole('group', { name: 'Top-up amounts' });
    expect(within(again).queryByText(failed)).toBeNull();
    expect(screen.queryByRole('dialog', { name: 'Secure card entry' })).toBeNull();
  });

  it('stays away until the catalogue has been read', async () => {
    let answer: (() => void) | null = null;
    cloud.use(
      http.get(at('/billing/credit-packs'), async () => {
        await new Promise<void>((resolve) => (answer = resolve));
        return HttpResponse.json(catalogue);
      }),
    );
    render(
      <QueryClientProvider client={createQueryClient()}>
        <CreditUsageTopUp />
      </QueryClientProvider>,
    );
    // Asked, and not answered yet.
    await vi.waitFor(() => expect(answer).not.toBeNull());
    expect(screen.queryByRole('button')).toBeNull();
    answer!();
    expect(await screen.findByRole('button', { name: 'Top up — 20% off' })).toBeInTheDocument();
  });

  it('says so when the catalogue cannot be read, and shows it on "Retry"', async () => {
    let fail = true;
    cloud.use(
      http.get(at('/billing/credit-packs'), () =>
        fail ? HttpResponse.json({}, { status: 500 }) : HttpResponse.json({ unit: 'credits', packs: [] }),
      ),
    );
    render(
      <QueryClientProvider client={createQueryClient()}>
        <CreditUsageTopUp />
      </QueryClientProvider>,
    );
    await userEvent.click(await screen.findByRole('button', { name: 'Top up' }));
    const dialog = await screen.findByRole('dialog', { name: 'Get more credits' });
    expect(await within(dialog).findByText("Couldn't load top-ups right now.")).toBeInTheDocument();
    fail = false;
    await userEvent.click(within(dialog).getByRole('button', { name: 'Retry' }));
    expect(await within(dialog).findByText('No top-ups are available right now.')).toBeInTheDocument();
  });
});
