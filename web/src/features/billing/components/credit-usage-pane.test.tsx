const previousZone = process.env.TZ;
process.env.TZ = 'America/New_York';

import { QueryClientProvider } from '@tanstack/react-query';
import { render, screen, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { http, HttpResponse } from 'msw';
import { afterAll, describe, expect, it, vi } from 'vitest';
import { at, cloud } from '../../../test/cloud';
import { ManualClock } from '../../../test/fakes';
import { createQueryClient } from '../../../lib/query-client';
import { barHeight, dayBuckets, poolSummary, timeSaved, usageFigures } from '../hooks/credit-rules';
import { CreditUsagePane } from './credit-usage-pane';
import { ShortfallOffer } from './shortfall-offer';

afterAll(() => {
  process.env.TZ = previousZone;
});

// Noon in New York on 10 March 2026.
const NOW = Date.parse('2026-03-10T16:00:00Z');
const DAY = 86_400_000;
const iso = (ms: number) => new Date(ms).toISOString();

const pool = (remaining: number, granted: number) => ({ remaining_credits: remaining, granted_credits: granted });
const seededWallet = {
  total_credits: 880,
  live_burn_24h_credits: 120,
  buckets: { plan: pool(380, 500), purchased: pool(500, 500), earned: pool(0, 0) },
  overdrawn_credits: 0,
  deficit_credits: 0,
  forfeited_credits: 0,
  reserved_credits: 0,
};
const report = (id: string, fields: object) => ({
  task_id: id,
  what_was_asked: `Job ${id}`,
  helper_name: 'Juno',
  finalized_at: iso(NOW - DAY),
  cost_credits: 1,
  time_saved_seconds: 60,
  ...fields,
});

interface Answers {
  wallet?: object | 'fail';
  drains?: object[] | 'fail';
  reports?: object[] | 'fail';
}

function serve({ wallet = seededWallet, drains = [], reports = [] }: Answers) {
  const reads = { wallet: 0 };
  const failing = { wallet: wallet === 'fail' };
  const fail = () => HttpResponse.json({ detail: 'no' }, { status: 500 });
  cloud.use(
    http.get(at('/billing/wallet'), () => {
      reads.wallet += 1;
      return failing.wallet ? fail() : HttpResponse.json(wallet === 'fail' ? seededWallet : wallet);
    }),
    http.get(at('/billing/ledger'), () => (drains === 'fail' ? fail() : HttpResponse.json({ drains }))),
    http.get(at('/billing/costs'), () =>
      reports === 'fail' ? fail() : HttpResponse.json({ balance_credits: 880, granted_credits: 1000, reports }),
    ),
  );
  return { reads, failing };
}

function mount(withOffer = false) {
  const clock = new ManualClock();
  clock.time = NOW;
  render(
    <QueryClientProvider client={createQueryClient()}>
      <CreditUsagePane clock={clock} Shortfall={withOffer ? ShortfallOffer : undefined} />
    </QueryClientProvider>,
  );
}

const card = (title: string) => screen.getByText(title, { selector: 'span' }).closest('section')!;

describe('the balance card', () => {
  it('shows the total, the last day, the pools with their share and the legend', async () => {
    serve({});
    mount();
    expect(screen.getByText('Reading your balance…')).toBeInTheDocument();
    const balance = await screen.findByText('120 spent in the last 24 hours');
    const frame = balance.closest('section')!;
    expect(within(frame).getByText('880')).toBeInTheDocument();
    expect(within(frame).getByText('Live · refreshes every minute')).toBeInTheDocument();
    expect(within(frame).getByText('88%')).toBeInTheDocument();
    expect(within(frame).getByRole('img', { name: '88% of granted credits unspent' })).toBeInTheDocument();
    expect([...frame.querySelectorAll('[data-segment]')].map((s) => s.getAttribute('data-segment'))).toEqual([
      'plan',
      'purchased',
    ]);
    expect([...frame.querySelectorAll('[data-pool]')].map((row) => row.textContent)).toEqual([
      'Plan380 of 500',
      'Top-up500 of 500',
      'Earned0 of 0',
    ]);
  });

  it.each([
    [
      { overdrawn_credits: 40, deficit_credits: 5 },
      "You've used 40 credits more than you've received; top up to continue.",
    ],
    [
      { deficit_credits: 12.5 },
      "13 credits are reserved for work in flight — they'll free up or settle as those tasks finish.",
    ],
    [{ forfeited_credits: 70 }, '70 expired and are no longer available.'],
    [{ live_burn_24h_credits: 0 }, 'Nothing spent in the last 24 hours'],
  ])('says what %o means', async (fields, sentence) => {
    serve({ wallet: { ...seededWallet, ...fields } });
    mount();
    expect(await screen.findByText(sentence)).toBeInTheDocument();
  });

  it('fails on its own, and "Retry" brings it back while the other cards stay', async () => {
    const { failing, reads } = serve({ wallet: 'fail', reports: [report('a', {})] });
    mount();
    expect(await screen.findByText("Couldn't load your balance.")).toBeInTheDocument();
    expect(await screen.findByText('Job a')).toBeInTheDocument();
    failing.wallet = false;
    await userEvent.click(within(card('Balance')).getByRole('button', { name: 'Retry' }));
    expect(await screen.findByText('120 spent in the last 24 hours')).toBeInTheDocument();
    expect(reads.wallet).toBeGreaterThanOrEqual(2);
  });
});

describe('the shortfall under the balance', () => {
  it('is offered for the deficit, and says what came of it once the wallet reads no deficit', async () => {
    serve({ wallet: { ...seededWallet, deficit_credits: 12.5 } });
    const asked: unknown[] = [];
    cloud.use(
      http.post(at('/billing/offer'), async ({ request }) => {
        asked.push(await request.json());
        return HttpResponse.json({
          id: 'offer_1',
          shortfall_credits: 12.5,
          top_up: { amount_cents: 500, credits: 13, covers_shortfall: true },
          recommended: 'top_up',
        });
      }),
      http.post(at('/billing/offer/accept'), () => {
        // The wallet is read again after the acceptance, and has no deficit any more.
        serve({});
        return HttpResponse.json({ status: 'granted', credits_granted: 13 });
      }),
    );
    mount(true);
    expect(await screen.findByText('You’re 13 credits short. Here are two ways to fix it:')).toBeInTheDocument();
    expect(asked).toEqual([{ shortfall_millicredits: 12500, context: 'wallet_deficit' }]);
    await userEvent.click(screen.getByRole('button', { name: 'Accept' }));
    expect(await screen.findByText('13 credits are on the way.')).toBeInTheDocument();
    await vi.waitFor(() => expect(screen.queryByText(/reserved for work in flight/)).toBeNull());
    expect(screen.getByText('13 credits are on the way.')).toBeInTheDocument();
  });
});

describe('the pools', () => {
  it('leave out a pool without a share, and read 0% when nothing was granted', () => {
    const half = poolSummary({ plan: pool(100, 100), purchased: pool(0, 0), earned: pool(50, 200) });
    expect(half.unspentPercent).toBe(50);
    expect(half.pools.filter((p) => p.share > 0).map((p) => p.id)).toEqual(['plan', 'earned']);
    expect(poolSummary({ plan: pool(0, 0), purchased: pool(0, 0), earned: pool(0, 0) }).unspentPercent).toBe(0);
    // Remaining above granted counts only up to the grant; a negative remainder counts nothing.
    expect(poolSummary({ plan: pool(300, 100), purchased: pool(-20, 100) }).unspentPercent).toBe(50);
  });
});

describe('the usage card', () => {
  const drain = (msBefore: number, millicredits: number, fields: object = {}) => ({
    created_at: iso(NOW - msBefore),
    millicredits,
    refunded_at: null,
    ...fields,
  });

  it('counts today, leaves out refunds, old and unreadable drains, and draws the strip', async () => {
    serve({
      drains: [
        drain(0, 1500),
        drain(0, 2000, { refunded_at: iso(NOW) }),
        drain(3 * DAY, 400),
        drain(15 * DAY, 9000),
        { created_at: 'yesterday', millicredits: 5000 },
      ],
    });
    mount();
    const usage = await screen.findByRole('img', { name: /Credits spent per day over the last two weeks, 2 in total/ });
    const frame = usage.closest('section')!;
    const figure = (label: string) => frame.querySelector(`[data-figure="${label}"]`)!.textContent;
    expect(figure('Today')).toBe('Today2credits so far');
    expect(figure('On a working day')).toBe('On a working day1across 2 days');
    const bars = [...frame.querySelectorAll<HTMLElement>('[data-bar]')];
    expect(bars).toHaveLength(14);
    expect(bars[13]!.style.height).toBe('44px');
    expect(bars[10]!.style.height).toBe('12px');
    expect(bars[0]!.style.height).toBe('1px');
    await userEvent.hover(bars[10]!.parentElement!);
    expect(frame.querySelector('[data-hover-value]')?.textContent).toBe('0');
  });

  it('says so when nothing was spent', async () => {
    serve({ drains: [drain(15 * DAY, 9000)] });
    mount();
    expect(
      await screen.findByText(
        'No credits spent in the last two weeks — the day-by-day picture appears here once Olvy starts working.',
      ),
    ).toBeInTheDocument();
    expect(card('Usage').querySelector('[data-figure="On a working day"]')?.textContent).toContain('no work yet');
  });

  it('shows the reserved credits in its header and its own failure', async () => {
    serve({ wallet: { ...seededWallet, reserved_credits: 7 }, drains: 'fail' });
    mount();
    expect(await screen.findByText('7 reserved for work in flight')).toBeInTheDocument();
    expect(await screen.findByText("Couldn't read your usage.")).toBeInTheDocument();
  });

  it('sizes a tiny day at 3 px beside the peak and an empty or rounded-away day at 1 px', () => {
    const days = dayBuckets([drain(0, 44_000), drain(DAY, 10), drain(2 * DAY, 1)], new Date(NOW));
    const { peak } = usageFigures(days);
    expect(days.slice(-3).map((day) => [day.credits, barHeight(day.credits, peak)])).toEqual([
      [0, 1],
      [0.01, 3],
      [44, 44],
    ]);
    expect(barHeight(0, peak)).toBe(1);
  });

  it('buckets by local day, with weekday letters from Sunday', () => {
    // 02:00 UTC on the 10th is still the 9th in New York.
    const days = dayBuckets([{ created_at: '2026-03-10T02:00:00Z', millicredits: 3000 }], new Date(NOW));
    expect(days.at(-2)).toMatchObject({ key: '2026-03-09', weekday: 'M', dayOfMonth: 9, credits: 3 });
    expect(days.at(-1)).toMatchObject({ key: '2026-03-10', weekday: 'T', isToday: true, credits: 0 });
    expect(days[0]?.key).toBe('2026-02-25');
  });
});

describe('what it bought', () => {
  it.each([
    [59, '59s'],
    [3600, '1h'],
    [3660, '1h 1m'],
    [90, '2m'],
    [7170, '2h'],
    [-1, '—'],
    [null, '—'],
  ])('time saved %s reads %s', (seconds, text) => {
    expect(timeSaved(seconds)).toBe(text);
  });

  it('shows three reports a page with cost, helper, date and time saved', async () => {
    serve({
      reports: [
        report('a', {
          what_was_asked: 'Summarise the quarterly numbers',
          cost_credits: 12.345,
          time_saved_seconds: 3660,
        }),
        report('b', { helper_name: null, cost_credits: null, time_saved_seconds: null }),
        report('c', {}),
        report('d', { what_was_asked: 'The fourth job' }),
      ],
    });
    mount();
    const first = await screen.findByText('Summarise the quarterly numbers');
    expect(first).toHaveAttribute('title', 'Summarise the quarterly numbers');
    const row = first.closest('li')!;
    expect(row.textContent).toContain('Juno · Mar 9');
    expect(row.textContent).toContain('12.35 credits');
    expect(row.textContent).toContain('saved 1h 1m');
    const second = screen.getByText('Job b').closest('li')!;
    expect(second.textContent).toContain('Olvy · Mar 9');
    expect(second.textContent).toContain('—');
    expect(second.textContent).not.toContain('saved');
    expect(screen.queryByText('The fourth job')).not.toBeInTheDocument();
    await userEvent.click(screen.getByRole('button', { name: 'Next finished work' }));
    expect(screen.getByText('The fourth job')).toBeInTheDocument();
  });

  it('says when nothing finished', async () => {
    serve({ reports: [] });
    mount();
    expect(
      await screen.findByText(
        'Nothing finished yet — the first job that finishes lands here with what it cost and the time it saved.',
      ),
    ).toBeInTheDocument();
  });
});
