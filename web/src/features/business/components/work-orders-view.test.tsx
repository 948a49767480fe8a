import { screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { http, HttpResponse } from 'msw';
import { afterEach, describe, expect, it } from 'vitest';
import { at, cloud } from '../../../test/cloud';
import { renderView } from './test-render';
import { WorkOrdersView } from './work-orders-view';

const ORDERS = [
  {
    id: 'w1',
    title: 'Leaky tap',
    description: 'Kitchen',
    property_name: 'Elm',
    requested_by: 'Rita',
    category: 'Plumbing',
    priority: 'high',
    status: 'open',
    created_at: '2025-03-01T10:00:00Z',
  },
  { id: 'a/b', title: 'Broken heater', property_name: 'Oak', priority: 'urgent', status: 'in_progress' },
  { id: 'w3', title: 'Paint', property_name: 'Ash', category: 'Turnover', status: 'open' },
];

let view: ReturnType<typeof renderView> | null = null;
afterEach(() => view?.unmount());

function show(list: () => Response, detail?: () => Response) {
  cloud.use(
    http.get(at('/modules/property_management/work-orders'), list),
    http.get(
      at('/modules/property_management/work-orders/:id'),
      detail ?? (() => HttpResponse.json({ detail: 'no' }, { status: 404 })),
    ),
  );
  view = renderView(<WorkOrdersView />);
}

const chips = () =>
  screen
    .getAllByRole('button')
    .filter((b) => b.hasAttribute('aria-pressed'))
    .map((b) => b.textContent);

describe('the work orders view', () => {
  it('shows the chips with counts above 0, the active total, and the empty text of a status', async () => {
    show(() => HttpResponse.json({ work_orders: [ORDERS[0]], counts: { open: 2, in_progress: 1, completed: 0 } }));
    expect(await screen.findByText('3 active')).toBeInTheDocument();
    expect(chips()).toEqual(['All3', 'Open2', 'In Progress1']);
    await userEvent.click(screen.getByRole('button', { name: /^In Progress/ }));
    expect(screen.getByText('No in progress work orders.')).toBeInTheDocument();
    await userEvent.click(screen.getByRole('button', { name: /^All/ }));
    expect(screen.getByText('Leaky tap')).toBeInTheDocument();
  });

  it.each([
    [() => HttpResponse.json({ detail: 'down' }, { status: 500 }), "Couldn't load work orders.", ['All', 'Open']],
    [() => HttpResponse.json({ work_orders: [], counts: {} }), 'No work orders found.', ['All0', 'Open0']],
  ])('tells a failed list from an empty one (%#)', async (reply, text, shownChips) => {
    show(reply);
    expect(await screen.findByText(text)).toBeInTheDocument();
    expect(chips()).toEqual(shownChips);
  });

  it('searches five fields, case ignored', async () => {
    show(() => HttpResponse.json({ work_orders: ORDERS, counts: { open: 2, in_progress: 1 } }));
    const search = await screen.findByRole('textbox', { name: 'Search title, address, contact...' });
    for (const [text, titles] of [
      ['PLUMB', ['Leaky tap']],
      ['rita', ['Leaky tap']],
      ['oak', ['Broken heater']],
      ['turnover', ['Paint']],
    ] as const) {
      await userEvent.clear(search);
      await userEvent.type(search, text);
      const rows = within(screen.getByRole('list', { name: 'Work orders' })).getAllByRole('listitem');
      expect(rows.map((row) => row.querySelector('.font-medium')?.textContent)).toEqual(titles);
    }
  });

  it('opens a detail under its encoded id with every section, and goes back without a second list read', async () => {
    const full = {
      ...ORDERS[1],
      description: '',
      property_address: '2 Oak Rd',
      requested_by: 'Pat',
      category: 'HVAC',
      type: 'Repair',
      created_at: '2025-03-02T09:30:00Z',
      resident: { name: 'Pat', phone: '+1555', email: 'pat@oak.test' },
      notes: 'Key under the mat.',
    };
    show(
      () => HttpResponse.json({ work_orders: ORDERS, counts: { open: 2, in_progress: 1 } }),
      () => HttpResponse.json(full),
    );
    await userEvent.click(await screen.findByRole('button', { name: /Broken heater/ }));
    expect(await screen.findByRole('heading', { name: 'Broken heater' })).toBeInTheDocument();
    await waitFor(() => expect(view?.asked).toContain('/work-orders/a%2Fb'));
    const facts = [...screen.getByLabelText('Facts').children].map((fact) => fact.textContent);
    expect(facts).toEqual([
      'PropertyOak',
      'Address2 Oak Rd',
      'Requested ByPat',
      'CategoryHVAC',
      `Created${new Date('2025-03-02T09:30:00Z').toLocaleDateString()}`,
    ]);
    expect(screen.getAllByRole('region').map((r) => r.getAttribute('aria-label'))).toEqual([
      'Description',
      'Resident',
      'Assignment',
      'Property',
      'Timeline',
      'Internal Notes',
    ]);
    expect(screen.getByText('No description provided.')).toBeInTheDocument();
    expect(within(screen.getByRole('region', { name: 'Assignment' })).getByText('Unassigned')).toBeInTheDocument();
    expect(within(screen.getByRole('region', { name: 'Timeline' })).queryByText('Updated')).not.toBeInTheDocument();
    for (const label of ['Mark Resolved', 'Add Note', 'Cancel'])
      expect(screen.getByRole('button', { name: label })).toBeInTheDocument();
    await userEvent.click(screen.getByRole('button', { name: 'Back' }));
    expect(await screen.findByRole('button', { name: /Leaky tap/ })).toBeInTheDocument();
    expect(view?.asked.filter((path) => path.startsWith('/work-orders?'))).toEqual(['/work-orders?limit=200']);
  });

  it('says "Work order not found." when the detail fails', async () => {
    show(() => HttpResponse.json({ work_orders: ORDERS, counts: {} }));
    await userEvent.click(await screen.findByRole('button', { name: /Paint/ }));
    expect(await screen.findByText('Work order not found.')).toBeInTheDocument();
  });
});
