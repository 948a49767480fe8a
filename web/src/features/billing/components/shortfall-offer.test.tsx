import { QueryClientProvider } from '@tanstack/react-query';
import { render, screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { http, HttpResponse } from 'msw';
import { describe, expect, it, vi } from 'vitest';
import { at, cloud } from '../../../test/cloud';
import { createQueryClient } from '../../../lib/query-client';
import { openExternalUrl } from '../../../lib/safe-links';
import { ShortfallOffer } from './shortfall-offer';

vi.mock('../../../lib/safe-links', async (original) => ({
  ...(await original<typeof import('../../../lib/safe-links')>()),
  openExternalUrl: vi.fn(async () => {}),
}));

const offer = (id: string) => ({
  id,
  shortfall_credits: 12.5,
  top_up: { amount_cents: 500, credits: 13, covers_shortfall: true },
  recommended: 'top_up',
  recommended_reason: 'Covers the work in flight.',
});

type Acceptance = { status: number; body?: unknown } | 'none';

/** Offers numbered from 1; acceptances answered in the given order. */
function serve(...acceptances: Acceptance[]) {
  const asked: unknown[] = [];
  const accepted: unknown[] = [];
  cloud.use(
    http.post(at('/billing/offer'), async ({ request }) => {
      asked.push(await request.json());
      return HttpResponse.json(offer(`offer_${asked.length}`));
    }),
    http.post(at('/billing/offer/accept'), async ({ request }) => {
      accepted.push(await request.json());
      const answer = acceptances.shift() ?? { status: 200, body: { status: 'granted', credits_granted: 13 } };
      if (answer === 'none') return HttpResponse.error();
      return HttpResponse.json(answer.body ?? {}, { status: answer.status });
    }),
    http.get(at('/billing/portal'), () => HttpResponse.json({ portal_url: 'http://127.0.0.1:9/billing-portal' })),
  );
  return { asked, accepted };
}

function mount(credits = 12.5) {
  const client = createQueryClient();
  client.setQueryData(['billing', 'wallet'], { total_credits: 0 });
  const onAccepted = vi.fn();
  render(
    <QueryClientProvider client={client}>
      <ShortfallOffer credits={credits} context="wallet_deficit" onAccepted={onAccepted} />
    </QueryClientProvider>,
  );
  return { onAccepted, walletStale: () => client.getQueryState(['billing', 'wallet'])?.isInvalidated === true };
}

const accept = async () => userEvent.click(await screen.findByRole('button', { name: 'Accept' }));

describe('the shortfall offer', () => {
  it('asks for at least one millicredit and shows the priced top-up', async () => {
    const { asked } = serve();
    mount(0.0004);
    expect(await screen.findByText('You’re 13 credits short. Here are two ways to fix it:')).toBeInTheDocument();
    expect(asked).toEqual([{ shortfall_millicredits: 1, context: 'wallet_deficit' }]);
    expect(screen.getByText('$5.00')).toBeInTheDocument();
    expect(screen.getByText('13 credits, one time.')).toBeInTheDocument();
    expect(screen.getByText('Best pick')).toBeInTheDocument();
    expect(screen.getByText('Covers the work in flight.')).toBeInTheDocument();
  });

  it.each([
    [
      'credits granted',
      { status: 200, body: { status: 'granted', credits_granted: 13 } },
      '13 credits are on the way.',
      true,
    ],
    ['nothing granted', { status: 200, body: { status: 'granted', credits_granted: 0 } }, 'Done.', true],
    [
      'billing unavailable',
      { status: 200, body: { status: 'unavailable' } },
      "Billing isn't available on this workspace yet — nothing was charged.",
      false,
    ],
    [
      'a checkout address',
      { status: 200, body: { checkout_url: 'https://pay.example/x' } },
      "Billing isn't available on this workspace yet — nothing was charged.",
      false,
    ],
    ['another refusal', { status: 500 }, "Couldn't complete that — nothing was charged. Try again.", false],
  ] as const)('tells the caller only of an acceptance that went through: %s', async (_case, answer, sentence, told) => {
    const { accepted } = serve(answer);
    const { onAccepted } = mount();
    await accept();
    expect(await screen.findByText(sentence)).toBeInTheDocument();
    expect(accepted).toEqual([{ offer_id: 'offer_1', choice: 'top_up', embedded: true }]);
    expect(onAccepted).toHaveBeenCalledTimes(told ? 1 : 0);
  });

  it('asks for a fresh quote at once when the offer expired', async () => {
    const { asked, accepted } = serve({ status: 410 });
    mount();
    await accept();
    expect(await screen.findByText('That quote expired — getting a fresh one.')).toBeInTheDocument();
    await vi.waitFor(() => expect(asked).toHaveLength(2));
    await accept();
    expect(await screen.findByText('13 credits are on the way.')).toBeInTheDocument();
    expect(accepted.map((each) => (each as { offer_id: string }).offer_id)).toEqual(['offer_1', 'offer_2']);
  });

  it('offers to add a card when there is none, through the billing portal', async () => {
    serve({ status: 409, body: { detail: { error: 'no_payment_method' } } });
    const { onAccepted } = mount();
    await accept();
    expect(await screen.findByText('Add a card to accept this — it’s never charged without one.')).toBeInTheDocument();
    await userEvent.click(screen.getByRole('button', { name: 'Add a card' }));
    await vi.waitFor(() => expect(openExternalUrl).toHaveBeenCalledWith('http://127.0.0.1:9/billing-portal'));
    expect(onAccepted).not.toHaveBeenCalled();
  });

  it('promises nothing about a charge when the acceptance got no answer, and reads the wallet again', async () => {
    serve('none');
    const { onAccepted, walletStale } = mount();
    await accept();
    expect(
      await screen.findByText("Couldn't confirm that purchase — check Transactions before trying again."),
    ).toBeInTheDocument();
    expect(walletStale()).toBe(true);
    expect(onAccepted).not.toHaveBeenCalled();
  });

  it('offers "Retry" when the offer cannot be priced', async () => {
    let fail = true;
    cloud.use(
      http.post(at('/billing/offer'), () =>
        fail ? HttpResponse.json({}, { status: 500 }) : HttpResponse.json(offer('offer_1')),
      ),
    );
    mount();
    expect(await screen.findByText('Couldn’t price that.')).toBeInTheDocument();
    fail = false;
    await userEvent.click(screen.getByRole('button', { name: 'Retry' }));
    expect(await screen.findByRole('button', { name: 'Accept' })).toBeInTheDocument();
  });
});
