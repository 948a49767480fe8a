import { act, screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { http, HttpResponse } from 'msw';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { at, cloud } from '../../../test/cloud';
import { ManualClock } from '../../../test/fakes';
import { REPORTS } from '../hooks/financial-rules';
import { FinancialsView } from './financials-view';
import { renderView } from './test-render';

const summary = (gross: number, more: object = {}) => ({
  gross_rent: gross,
  operating_expenses: 100,
  management_fee: 50,
  reserves: 25,
  owner_payout: gross - 175,
  collections_rate: 96.25,
  vacancy_loss: 1500,
  vacant: 1,
  occupied: 2,
  total_properties: 3,
  overdue_balance: 0,
  active_leases: 2,
  ...more,
});

let view: ReturnType<typeof renderView> | null = null;
afterEach(() => {
  view?.unmount();
  vi.restoreAllMocks();
});

/** Answers months from `months`; a month missing there fails. */
function show(months: Record<string, object>) {
  cloud.use(
    http.get(at('/modules/property_management/financials'), ({ request }) => {
      const month = new URL(request.url).searchParams.get('month') ?? '';
      return Object.hasOwn(months, month)
        ? HttpResponse.json(months[month])
        : HttpResponse.json({ detail: 'down' }, { status: 500 });
    }),
  );
  const clock = new ManualClock();
  clock.time = new Date(2025, 2, 31, 23, 0).getTime();
  view = renderView(<FinancialsView clock={clock} />);
}

const monthsAsked = () => (view?.asked ?? []).filter((p) => p.startsWith('/financials'));

describe('the financials view', () => {
  it("steps back a month at a time by the calendar, never past the current month, and keeps a failed month's predecessor", async () => {
    const logged = vi.spyOn(console, 'error').mockImplementation(() => {});
    show({
      '2025-03': { summary: summary(1234.5), month: 'March 2025', properties: [], transactions: [] },
      '2025-01': { summary: summary(900) },
    });
    expect(await screen.findByText('March 2025')).toBeInTheDocument();
    expect(screen.getByText('$1,234.5')).toBeInTheDocument();
    await userEvent.click(screen.getByRole('button', { name: 'Next month' }));
    expect(monthsAsked()).toEqual(['/financials?month=2025-03']);

    await userEvent.click(screen.getByRole('button', { name: 'Previous month' }));
    await waitFor(() => expect(logged).toHaveBeenCalledWith('Failed to fetch financials:', expect.anything()));
    expect(monthsAsked()).toEqual(['/financials?month=2025-03', '/financials?month=2025-02']);
    expect(screen.getByText('March 2025')).toBeInTheDocument();
    expect(screen.getByText('$1,234.5')).toBeInTheDocument();

    await userEvent.click(screen.getByRole('button', { name: 'Previous month' }));
    expect(await screen.findByText('$900')).toBeInTheDocument();
    expect(monthsAsked().at(-1)).toBe('/financials?month=2025-01');
    // The answer named no month: the label is the month computed.
    expect(screen.getByLabelText('Month')).toHaveTextContent('2025-01');
  });

  it('shows nothing but a spinner until the first month, and nothing when it fails', async () => {
    vi.spyOn(console, 'error').mockImplementation(() => {});
    show({});
    expect(screen.getByRole('status', { name: 'Loading' })).toBeInTheDocument();
    await waitFor(() => expect(screen.queryByRole('status')).not.toBeInTheDocument());
    expect(screen.queryByText('Financials')).not.toBeInTheDocument();
  });

  it('shows the waterfall, the figures, signed transactions and the six reports', async () => {
    show({
      '2025-03': {
        summary: summary(2000, { total_properties: 0, occupied: 0, overdue_balance: 40 }),
        properties: [{ id: 'p', name: 'Elm', owner: 'Olive', occupancy: '1/2', gross_rent: 2000, payout: 1825 }],
        transactions: [
          { id: 't1', type: 'expense', description: 'Repair', property: 'Elm', date: 'Mar 2', amount: -50 },
          { id: 't2', type: 'income', description: 'Deposit', property: '', date: 'Mar 3', amount: 0 },
        ],
      },
    });
    const waterfall = await screen.findByRole('list', { name: 'Waterfall' });
    expect(
      within(waterfall)
        .getAllByRole('listitem')
        .map((li) => li.textContent),
    ).toEqual([
      '$2,000Gross Rent',
      '–$100Operating Expenses',
      '–$50Management Fee',
      '–$25Reserves',
      '=$1,825Owner Payout',
    ]);
    expect(
      within(screen.getByRole('list', { name: 'Figures' }))
        .getAllByRole('listitem')
        .map((li) => li.textContent),
    ).toEqual(['Collections Rate96.3%', 'Vacancy Loss$1,5001 of 0 vacant', 'Occupancy0.0%0 occupied', 'Overdue$40']);
    const activity = within(screen.getByRole('region', { name: 'Recent Activity' }));
    expect(activity.getByText('-$50')).toHaveStyle({ color: 'rgb(239, 68, 68)' });
    expect(activity.getByText('+$0')).toHaveStyle({ color: 'rgb(16, 185, 129)' });
    expect(activity.getByText('Elm · Mar 2')).toBeInTheDocument();
    expect(activity.getByText('Mar 3')).toBeInTheDocument();

    await userEvent.type(screen.getByRole('textbox', { name: 'Search property, owner, transaction...' }), 'nothing');
    expect(activity.getByText('No transactions this month')).toBeInTheDocument();

    await userEvent.click(screen.getByRole('tab', { name: 'Reports' }));
    const cards = within(screen.getByRole('list', { name: 'Reports' })).getAllByRole('listitem');
    expect(cards.map((card) => card.textContent)).toEqual(REPORTS.map(([title, text]) => `${title}${text}Generate`));
    act(() => undefined);
  });
});
