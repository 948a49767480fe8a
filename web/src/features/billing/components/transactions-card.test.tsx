const previousZone = process.env.TZ;
process.env.TZ = 'America/New_York';

import { QueryClientProvider } from '@tanstack/react-query';
import { render, screen, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { http, HttpResponse } from 'msw';
import { afterAll, describe, expect, it } from 'vitest';
import { at, cloud } from '../../../test/cloud';
import { createQueryClient } from '../../../lib/query-client';
import type { Invoice } from '../api/billing-queries';
import { TransactionsCard } from './transactions-card';

afterAll(() => {
  process.env.TZ = previousZone;
});

const invoice = (id: string, fields: Partial<Invoice>): Invoice => ({
  id,
  created: Date.parse('2026-03-10T14:05:00Z') / 1000,
  kind: 'other',
  description: 'Adjustment',
  amount_paid: 0,
  currency: 'usd',
  credits: 0,
  status: 'paid',
  invoice_pdf: `https://cloud.example/invoices/${id}.pdf`,
  ...fields,
});

function serve(answer: Invoice[] | 'fail') {
  cloud.use(
    http.get(at('/billing/invoices'), () =>
      answer === 'fail' ? HttpResponse.json({}, { status: 500 }) : HttpResponse.json({ invoices: answer }),
    ),
  );
}

function mount() {
  render(
    <QueryClientProvider client={createQueryClient()}>
      <TransactionsCard />
    </QueryClientProvider>,
  );
}

const rows = () => screen.getAllByRole('listitem').map((row) => row.getAttribute('data-invoice'));

describe('transactions', () => {
  it('shows each kind with its date, amount, credits or status, and filters by kind', async () => {
    serve([
      invoice('a', { kind: 'other', description: 'Adjustment', status: 'open' }),
      invoice('b', { description: 'Top up', amount_paid: 500, credits: 500 }),
      invoice('c', { kind: 'subscription', description: 'Plus plan', amount_paid: 2000 }),
      invoice('d', { kind: 'top_up', amount_paid: 1050, credits: 1100, invoice_pdf: null }),
    ]);
    mount();
    expect(screen.getByText('Fetching transactions…')).toBeInTheDocument();
    const topUp = (await screen.findAllByText('Credit Top-up'))[0]!.closest('li')!;
    expect(topUp.textContent).toContain('Mar 10, 2026, 10:05 AM');
    expect(topUp.textContent).toContain('$5.00');
    expect(topUp.textContent).toContain('500');
    expect(
      within(topUp).getByRole('button', { name: 'Download the invoice from Mar 10, 2026, 10:05 AM' }),
    ).toBeInTheDocument();
    const open = screen.getByText('Adjustment').closest('li')!;
    expect(open.querySelector('[data-status="open"]')).not.toBeNull();
    const plan = screen.getAllByRole('listitem').find((row) => row.getAttribute('data-invoice') === 'c')!;
    expect(plan.textContent).toContain('Subscription');
    expect(plan.querySelector('[data-status]')).toBeNull();
    expect(
      within(rows().length ? screen.getAllByRole('listitem')[3]! : document.body).queryByRole('button'),
    ).toBeNull();

    const select = screen.getByRole('combobox', { name: 'Which transactions' });
    await userEvent.selectOptions(select, 'top_up');
    expect(rows()).toEqual(['b', 'd']);
    await userEvent.selectOptions(select, 'subscription');
    expect(rows()).toEqual(['a', 'c']);
  });

  it('shows five at most, and says when a kind has none', async () => {
    serve(Array.from({ length: 7 }, (_, index) => invoice(`s${index}`, { kind: 'subscription' })));
    mount();
    expect(await screen.findAllByRole('listitem')).toHaveLength(5);
    await userEvent.selectOptions(screen.getByRole('combobox', { name: 'Which transactions' }), 'top_up');
    expect(screen.getByText('Nothing of that kind yet.')).toBeInTheDocument();
  });

  it.each([
    [[], 'No transactions yet — your first one appears here after your first charge.'],
    ['fail' as const, "Couldn't load transactions."],
  ])('answers %o with "%s"', async (answer, sentence) => {
    serve(answer);
    mount();
    expect(await screen.findByText(sentence)).toBeInTheDocument();
  });
});
