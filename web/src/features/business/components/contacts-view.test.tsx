import { act, screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { http, HttpResponse } from 'msw';
import { afterEach, describe, expect, it } from 'vitest';
import { NAVIGATE_EVENT } from '../../../lib/page/navigate';
import { at, cloud } from '../../../test/cloud';
import { ManualClock } from '../../../test/fakes';
import { ContactsView } from './contacts-view';
import { renderView } from './test-render';

const PM = '/modules/property_management';

const CONTACTS = [
  { id: 'c-oak', name: 'Oak Tenant', contact_type: 'tenant', phone: '+1 (555) 010-0100', email: 'a@b.co?bcc=x@y.z' },
  { id: 'c-blank', name: '   ', contact_type: 'vendor' },
  { id: 'c-pine', name: 'Pine Owner', contact_type: 'owner', email: 'pine@owner.test' },
  { id: 'c-elm', name: 'Elm Prospect', contact_type: 'prospect', phone: '+16015551234' },
];

/** Answers the list from CONTACTS by type; `fail` refuses the types named. */
function contactsCloud(fail: (url: URL) => boolean = () => false) {
  cloud.use(
    http.get(at(`${PM}/contacts`), ({ request }) => {
      const url = new URL(request.url);
      if (fail(url)) return HttpResponse.json({ detail: 'down' }, { status: 500 });
      const type = url.searchParams.get('type');
      const search = (url.searchParams.get('search') ?? '').toLowerCase();
      const rows = CONTACTS.filter((c) => (!type || c.contact_type === type) && c.name.toLowerCase().includes(search));
      return HttpResponse.json({ contacts: rows, total: rows.length + 10 });
    }),
    http.get(at(`${PM}/contacts/tenant/:id`), () =>
      HttpResponse.json({
        balance: 75,
        leases: [
          {
            id: 'l1',
            property_name: 'Elm House',
            unit_number: 'A',
            status: 'active',
            rent_amount: 1800,
            start_date: '2025-01-01',
          },
        ],
        charges: [{ id: 'ch', status: 'open', charge_type: 'Rent', due_date: '2025-03-01', amount: 75 }],
      }),
    ),
    http.get(at(`${PM}/contacts/owner/:id`), () =>
      HttpResponse.json({ portfolio: { total_properties: 0, total_active_leases: 0, properties: [] } }),
    ),
    http.get(at(`${PM}/contacts/prospect/:id`), () => HttpResponse.json({})),
  );
}

let view: ReturnType<typeof renderView> | null = null;
afterEach(() => {
  view?.unmount();
  view = null;
});

function setWidth(width: number) {
  act(() => {
    window.innerWidth = width;
    window.dispatchEvent(new Event('resize'));
  });
}

async function show(width = 1024) {
  setWidth(width);
  const clock = new ManualClock();
  view = renderView(<ContactsView clock={clock} />);
  act(() => clock.advance(300));
  await screen.findByRole('list', { name: 'Contacts' });
  return clock;
}

const listRequests = () => (view?.asked ?? []).filter((path) => path.startsWith('/contacts?'));
const chip = (type: string) =>
  within(screen.getByRole('group', { name: 'Contact types' })).getByRole('button', { name: new RegExp(`^${type}`) });

describe('the contacts view', () => {
  it('reads the list once, 300 ms after the last key, with the search and the type in order', async () => {
    contactsCloud();
    const clock = await show();
    const before = listRequests().length;
    const search = screen.getByRole('textbox', { name: 'Search name, phone, email...' });
    await userEvent.type(search, 'abc');
    act(() => clock.advance(200));
    await userEvent.type(search, 'de');
    act(() => clock.advance(299));
    expect(listRequests().slice(before)).toEqual([]);
    act(() => clock.advance(1));
    await waitFor(() => expect(listRequests().slice(before)).toEqual(['/contacts?search=abcde&limit=100']));
    expect(await screen.findByText('No contacts match your search')).toBeInTheDocument();

    await userEvent.clear(search);
    await userEvent.click(chip('tenant'));
    act(() => clock.advance(300));
    await waitFor(() => expect(listRequests().at(-1)).toBe('/contacts?type=tenant&limit=100'));
    expect(await screen.findByText('11 total')).toBeInTheDocument();
  });

  it('shows the four totals on the chips, and none when one count fails', async () => {
    contactsCloud();
    await show();
    await waitFor(() => expect(chip('owner')).toHaveTextContent('owner11'));
    expect(chip('all')).toHaveTextContent('all14');
    view?.unmount();
    view = null;

    contactsCloud((url) => url.searchParams.get('type') === 'prospect');
    await show();
    for (const type of ['all', 'tenant', 'prospect', 'owner']) expect(chip(type).textContent).toBe(type);
  });

  it.each([
    [() => true, "Couldn't load contacts."],
    [(url: URL) => url.searchParams.get('type') === 'nobody', 'No contacts yet. Sync PropertyWare to populate.'],
  ])('tells a failed list from an empty one (%#)', async (fail, text) => {
    cloud.use(
      http.get(at(`${PM}/contacts`), ({ request }) => {
        const url = new URL(request.url);
        return fail(url)
          ? HttpResponse.json({ detail: 'down' }, { status: 500 })
          : HttpResponse.json({ contacts: [], total: 0 });
      }),
    );
    setWidth(1024);
    const clock = new ManualClock();
    view = renderView(<ContactsView clock={clock} />);
    act(() => clock.advance(300));
    expect(await screen.findByText(text)).toBeInTheDocument();
  });

  it('names a blank contact "Unknown" with "?", and encodes what would add fields to an e-mail link', async () => {
    contactsCloud();
    await show();
    await userEvent.click(screen.getByRole('button', { name: /Unknown/ }));
    const pane = within(screen.getByRole('complementary', { name: 'Contact' }));
    expect(pane.getByRole('heading', { name: 'Unknown' })).toBeInTheDocument();
    expect(pane.getByText('?')).toBeInTheDocument();
    await userEvent.click(screen.getByRole('button', { name: /Oak Tenant/ }));
    expect(pane.getByRole('link', { name: 'Email' })).toHaveAttribute('href', 'mailto:a@b.co%3Fbcc=x@y.z');
    expect(await pane.findByText('Lease Dashboard')).toBeInTheDocument();
    expect(pane.getByText('Open Charges (1)')).toBeInTheDocument();
    expect(pane.getByText('No communication history found.')).toBeInTheDocument();
  });

  it.each([
    ['Call', 'phone'],
    ['Text', 'sms'],
  ])('"%s" hands the number and name to the communications view', async (button, tab) => {
    contactsCloud();
    await show();
    const seen: unknown[] = [];
    const listen = (event: Event) => seen.push((event as CustomEvent).detail);
    window.addEventListener(NAVIGATE_EVENT, listen);
    await userEvent.click(screen.getByRole('button', { name: /Oak Tenant/ }));
    await userEvent.click(screen.getByRole('button', { name: button }));
    window.removeEventListener(NAVIGATE_EVENT, listen);
    expect(seen).toEqual([
      { nav: 'communications', commsTab: tab, commsNumber: '+1 (555) 010-0100', commsName: 'Oak Tenant' },
    ]);
  });

  it('says a detail failed when its answer is empty or refused', async () => {
    contactsCloud();
    await show();
    await userEvent.click(screen.getByRole('button', { name: /Elm Prospect/ }));
    expect(await screen.findByText('Failed to load details')).toBeInTheDocument();
    await userEvent.click(screen.getByRole('button', { name: /Pine Owner/ }));
    expect(await screen.findByText('No linked properties')).toBeInTheDocument();
  });

  it('drops a late detail for a contact no longer chosen', async () => {
    contactsCloud();
    let release = () => {};
    const held = new Promise<void>((resolve) => (release = resolve));
    cloud.use(
      http.get(at(`${PM}/contacts/tenant/:id`), async () => {
        await held;
        return HttpResponse.json({ balance: 999, leases: [], charges: [] });
      }),
    );
    await show();
    await userEvent.click(screen.getByRole('button', { name: /Oak Tenant/ }));
    await userEvent.click(screen.getByRole('button', { name: /Pine Owner/ }));
    expect(await screen.findByText('No linked properties')).toBeInTheDocument();
    release();
    await waitFor(() => expect(view?.asked).toContain('/contacts/tenant/c-oak'));
    expect(screen.queryByText('$999.00')).not.toBeInTheDocument();
    expect(screen.queryByText('Outstanding Balance')).not.toBeInTheDocument();
  });

  it('takes turns between the list and a contact below 640 px, and sits them side by side from 640 px', async () => {
    contactsCloud();
    await show(639);
    expect(screen.queryByText('Select a contact')).not.toBeInTheDocument();
    await userEvent.click(screen.getByRole('button', { name: /Oak Tenant/ }));
    expect(screen.queryByRole('list', { name: 'Contacts' })).not.toBeInTheDocument();
    await userEvent.click(screen.getByRole('button', { name: 'Contacts' }));
    expect(screen.getByRole('list', { name: 'Contacts' })).toBeInTheDocument();

    setWidth(640);
    expect(screen.getByText('Select a contact')).toBeInTheDocument();
    expect(screen.getByRole('list', { name: 'Contacts' })).toBeInTheDocument();
  });
});
