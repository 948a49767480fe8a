import { QueryClientProvider, type QueryClient } from '@tanstack/react-query';
import { act, render, screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { http, HttpResponse } from 'msw';
import { describe, expect, it } from 'vitest';
import { at, cloud } from '../../../test/cloud';
import { createQueryClient } from '../../../lib/query-client';
import { billingKeys, type AutoRecharge } from '../api/billing-queries';
import { initialFields } from '../hooks/auto-recharge-form';
import { AutoRechargeCard } from './auto-recharge-card';

const seeded: AutoRecharge = {
  enabled: false,
  threshold_credits: 500,
  target_credits: 2000,
  monthly_cap_cents: 10_000,
  defaults: { threshold_credits: 500, target_credits: 2000, monthly_cap_cents: 10_000 },
  cents_per_credit: 1,
  month_spend_cents: 0,
};

/** Serves `settings`; PATCH answers merge unless `patch` says to fail. */
function serve(settings: AutoRecharge, patch: 'merge' | 'fail' = 'merge') {
  const sent: Record<string, unknown>[] = [];
  let current = settings;
  cloud.use(
    http.get(at('/billing/auto-recharge'), () => HttpResponse.json(current)),
    http.patch(at('/billing/auto-recharge'), async ({ request }) => {
      const body = (await request.json()) as Record<string, unknown>;
      sent.push(body);
      if (patch === 'fail') return HttpResponse.json({}, { status: 400 });
      current = { ...current, ...body };
      return HttpResponse.json(current);
    }),
  );
  return sent;
}

function mount(): QueryClient {
  const client = createQueryClient();
  render(
    <QueryClientProvider client={client}>
      <AutoRechargeCard />
    </QueryClientProvider>,
  );
  return client;
}

const field = (name: string) => screen.getByRole('textbox', { name }) as HTMLInputElement;
const threshold = () => field('Top up when the balance drops to this many credits');
const target = () => field('Top up to this many credits');
const cap = () => field('Monthly spending cap in dollars');
const retype = async (input: HTMLInputElement, text: string) => {
  await userEvent.clear(input);
  if (text !== '') await userEvent.type(input, text);
};

describe('automatic top-ups', () => {
  it.each([
    [
      'defaults only',
      { enabled: false, defaults: { threshold_credits: 50, target_credits: 300, monthly_cap_cents: 500 } },
      ['500', '2000', '100'],
    ],
    [
      'own values',
      { ...seeded, threshold_credits: 800, target_credits: 3000, monthly_cap_cents: 2550 },
      ['800', '3000', '26'],
    ],
    [
      'a target not above the threshold',
      { ...seeded, threshold_credits: 900, target_credits: 600 },
      ['900', '2000', '100'],
    ],
    [
      'a zero cap that falls back to the default',
      { ...seeded, monthly_cap_cents: 0, defaults: { monthly_cap_cents: 4000 } },
      ['500', '2000', '40'],
    ],
  ])('first fields from %s', (_name, settings, expected) => {
    const shown = initialFields(settings as AutoRecharge);
    expect([shown.threshold, shown.target, shown.cap]).toEqual(expected);
  });

  it('shows the rule with money beside each credit field, and keeps only digits', async () => {
    serve({ ...seeded, cents_per_credit: 2 });
    mount();
    expect(await screen.findByText('Off')).toBeInTheDocument();
    expect(threshold().value).toBe('500');
    expect(screen.getByText('($10.00)')).toBeInTheDocument();
    expect(screen.getByText('($40.00)')).toBeInTheDocument();
    await retype(threshold(), '7a0');
    expect(threshold().value).toBe('70');
    await retype(target(), '');
    expect(screen.getByText('($0.00)')).toBeInTheDocument();
  });

  it.each([
    [['0', '2000', '100'], 'Enter the balance to top up at, like 500.'],
    [['600', '600', '100'], 'The top-up target has to be above the balance it triggers at.'],
    [['600', '2000', '0'], 'Enter a monthly limit, like 100.'],
    [['', '', ''], 'Enter the balance to top up at, like 500.'],
  ])('refuses %o with "%s" and sends nothing', async ([t, g, c], message) => {
    const sent = serve(seeded);
    mount();
    await screen.findByText('Off');
    await retype(threshold(), t!);
    await retype(target(), g!);
    await retype(cap(), c!);
    await userEvent.click(screen.getByRole('button', { name: 'Save' }));
    expect(screen.getByRole('alert')).toHaveTextContent(message);
    expect(sent).toEqual([]);
  });

  it('saves all four fields, the cap in cents', async () => {
    const sent = serve(seeded);
    mount();
    await screen.findByText('Off');
    await retype(threshold(), '600');
    await retype(target(), '601');
    await retype(cap(), '25');
    await userEvent.click(screen.getByRole('button', { name: 'Save' }));
    await screen.findByText('Off');
    expect(sent).toEqual([{ enabled: false, threshold_credits: 600, target_credits: 601, monthly_cap_cents: 2500 }]);
    expect(screen.queryByRole('alert')).toBeNull();
  });

  it('says a failed save changed nothing', async () => {
    serve(seeded, 'fail');
    mount();
    await screen.findByText('Off');
    await userEvent.click(screen.getByRole('button', { name: 'Save' }));
    expect(await screen.findByRole('alert')).toHaveTextContent("Couldn't save that — nothing changed. Try again.");
  });

  it('turns on at once, and a failure puts the switch back', async () => {
    serve(seeded, 'fail');
    mount();
    await screen.findByText('Off');
    const toggle = screen.getByRole('switch', { name: 'Automatic top-ups' });
    await userEvent.click(toggle);
    expect(await screen.findByRole('alert')).toHaveTextContent("Couldn't change that — it's unchanged. Try again.");
    expect(toggle).toHaveAttribute('aria-checked', 'false');
    expect(screen.getByText('Disabled')).toBeInTheDocument();
  });

  it('sends the switch alone and shows the month spent once on', async () => {
    const sent = serve({ ...seeded, month_spend_cents: 1250 });
    mount();
    await screen.findByText('Off');
    await userEvent.click(screen.getByRole('switch', { name: 'Automatic top-ups' }));
    expect(await screen.findByText('On · $12.50 used this month')).toBeInTheDocument();
    expect(screen.getByText('Enabled')).toBeInTheDocument();
    expect(sent).toEqual([{ enabled: true }]);
  });

  it('takes only the switch and the status from a later answer, never the typed fields', async () => {
    serve(seeded);
    const client = mount();
    await screen.findByText('Off');
    await retype(threshold(), '750');
    act(() => {
      client.setQueryData(billingKeys.autoRecharge, { ...seeded, enabled: true, threshold_credits: 999 });
    });
    expect(await screen.findByText('On')).toBeInTheDocument();
    expect(screen.getByRole('switch', { name: 'Automatic top-ups' })).toHaveAttribute('aria-checked', 'true');
    expect(threshold().value).toBe('750');
  });

  it('offers "Retry" when the settings cannot be read', async () => {
    let fail = true;
    cloud.use(
      http.get(at('/billing/auto-recharge'), () =>
        fail ? HttpResponse.json({}, { status: 500 }) : HttpResponse.json(seeded),
      ),
    );
    mount();
    expect(screen.getByText('Loading…')).toBeInTheDocument();
    expect(await screen.findByText("Couldn't load automatic top-ups.")).toBeInTheDocument();
    fail = false;
    await userEvent.click(screen.getByRole('button', { name: 'Retry' }));
    expect(await screen.findByText('Off')).toBeInTheDocument();
  });
});
