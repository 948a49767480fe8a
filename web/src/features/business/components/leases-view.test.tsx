import { screen, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { http, HttpResponse } from 'msw';
import { afterEach, describe, expect, it } from 'vitest';
import { at, cloud } from '../../../test/cloud';
import { ManualClock } from '../../../test/fakes';
import { LeasesView } from './leases-view';
import { renderView } from './test-render';

const DAY = 24 * 60 * 60 * 1000;
const NOW = Date.UTC(2025, 2, 31, 12);
const day = (offset: number) => new Date(NOW + offset * DAY).toISOString().slice(0, 10);
const lease = (id: string, status: string, end: string, more: object = {}) => ({
  id,
  resident_name: `Resident ${id}`,
  status,
  start_date: '2024-01-01',
  end_date: end,
  rent_amount: 1000,
  ...more,
});

const LEASES = [
  lease('soon', 'active', day(89), { balance: 20 }),
  lease('later', 'active', day(91)),
  lease('past', 'active', day(-1)),
  lease('open', 'active', ''),
  lease('pending', 'pending', day(10)),
  lease('gone', 'terminated', day(-100)),
];

let view: ReturnType<typeof renderView> | null = null;
afterEach(() => view?.unmount());

function show(reply: () => Response = () => HttpResponse.json({ leases: LEASES })) {
  cloud.use(http.get(at('/modules/property_management/leases'), reply));
  const clock = new ManualClock();
  clock.time = NOW;
  view = renderView(<LeasesView clock={clock} />);
}

const row = (id: string) => screen.getByText(`Resident ${id}`).closest('li')!;

describe('the leases view', () => {
  it('starts on the active leases and flags those ending within 90 days', async () => {
    show();
    expect(await screen.findByText('4 leases')).toBeInTheDocument();
    expect(screen.getByRole('button', { name: /^Active/ })).toHaveAttribute('aria-pressed', 'true');
    expect(screen.getByRole('button', { name: /^All/ })).toHaveTextContent('All6');
    expect(within(row('soon')).getByText('Expiring')).toBeInTheDocument();
    expect(within(row('soon')).getByText(/\$20\.00 owed/)).toBeInTheDocument();
    for (const id of ['later', 'past', 'open']) expect(within(row(id)).queryByText('Expiring')).not.toBeInTheDocument();
    expect(within(row('open')).getByText('2024-01-01 → M2M')).toBeInTheDocument();
    await userEvent.click(screen.getByRole('button', { name: /^All/ }));
    expect(within(row('pending')).queryByText('Expiring')).not.toBeInTheDocument();
    expect(screen.getByText('6 leases')).toBeInTheDocument();
  });

  it('searches, and says when nothing matches', async () => {
    show();
    await userEvent.type(
      await screen.findByRole('textbox', { name: 'Search tenant, property, email, phone...' }),
      'nobody',
    );
    expect(screen.getByText('No leases match your search')).toBeInTheDocument();
  });

  it.each([
    [() => HttpResponse.json({ detail: 'down' }, { status: 500 }), "Couldn't load leases."],
    [() => HttpResponse.json({ leases: [] }), 'No leases found'],
  ])('tells a failed list from an empty one (%#)', async (reply, text) => {
    show(reply);
    expect(await screen.findByText(text)).toBeInTheDocument();
  });
});
