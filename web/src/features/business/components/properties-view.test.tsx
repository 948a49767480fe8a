import { screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { http, HttpResponse } from 'msw';
import { afterEach, describe, expect, it } from 'vitest';
import { at, cloud } from '../../../test/cloud';
import { sampleDetail, sampleProperties } from '../api/cloud-handlers';
import { PropertiesView } from './properties-view';
import { renderView } from './test-render';

let view: ReturnType<typeof renderView> | null = null;
afterEach(() => view?.unmount());

const show = () => (view = renderView(<PropertiesView />));
const chip = (name: RegExp) => screen.getByRole('button', { name });
const openElm = async () => {
  await userEvent.click(await screen.findByRole('button', { name: /Elm House/ }));
  return screen.findByRole('heading', { name: 'Elm House' });
};
const section = (name: string) => screen.getByRole('region', { name });

describe('the properties view', () => {
  it("keeps the cloud's counts on the chips while a search hides rows", async () => {
    show();
    expect(await screen.findByRole('button', { name: /Ash Lofts/ })).toBeInTheDocument();
    expect(chip(/^All/)).toHaveTextContent('All12');
    expect(chip(/^Vacant/)).toHaveTextContent('Vacant5');
    await userEvent.type(screen.getByRole('textbox', { name: 'Search properties...' }), 'elm');
    expect(screen.queryByRole('button', { name: /Ash Lofts/ })).not.toBeInTheDocument();
    expect(chip(/^Vacant/)).toHaveTextContent('Vacant5');
    await userEvent.click(chip(/^Vacant/));
    expect(screen.getByText('No properties match your search')).toBeInTheDocument();
  });

  it.each([
    [HttpResponse.json({ error: 'down' }, { status: 500 }), "Couldn't load properties."],
    [
      HttpResponse.json({ properties: [], counts: { all: 0, occupied: 0, vacant: 0 } }),
      'No properties found. Sync your PMS to get started.',
    ],
  ])('tells a failed list from an empty one (%#)', async (reply, text) => {
    cloud.use(http.get(at('/modules/property_management/properties'), () => reply.clone()));
    show();
    expect(await screen.findByText(text)).toBeInTheDocument();
    const failed = text.startsWith("Couldn't");
    expect(chip(/^All/).textContent).toBe(failed ? 'All' : 'All0');
  });

  it('opens a detail with its figures and sections in order, and goes back without reading the list again', async () => {
    show();
    await openElm();
    const figures = within(screen.getByRole('list', { name: 'Figures' })).getAllByRole('listitem');
    expect(figures.map((f) => f.textContent)).toEqual([
      '2Units',
      '1Tenants',
      '$1,800.00Rent Roll',
      '$50.00Overdue',
      '1Work Orders',
      '1Prospects',
    ]);
    expect(screen.getAllByRole('region').map((r) => r.getAttribute('aria-label'))).toEqual([
      'Property Owner',
      'Residents (1)',
      'Prospects (1)',
      'Work Orders (1)',
      'Units (2)',
      'Financials',
      'Specs & Location',
      'Policies',
      'Amenities',
      'Description',
    ]);
    expect(screen.getByText('1 vacant')).toBeInTheDocument();
    expect(screen.getByText('1 Elm St, Springfield, IL, 62701')).toBeInTheDocument();
    // The vacant unit shows its market rent.
    expect(within(section('Units (2)')).getByText('$1,500.00/mo')).toBeInTheDocument();
    const financials = within(section('Financials'));
    expect(financials.queryByText('Target Rent')).not.toBeInTheDocument();
    expect(financials.getByText('Target Deposit')).toBeInTheDocument();
    const policies = within(section('Policies'));
    expect(policies.getByText('Pets Allowed').nextSibling).toHaveTextContent('No');
    expect(policies.getByText('Lease Term').nextSibling).toHaveTextContent('12 Months');
    expect(within(section('Amenities')).getByText('PARKING')).toBeInTheDocument();
    const resident = within(section('Residents (1)'));
    expect(resident.getByText('Balance: $50.00')).toBeInTheDocument();
    expect(resident.getByRole('link', { name: 'Text' })).toHaveAttribute('href', 'sms:+13125550555');

    await userEvent.click(screen.getByRole('button', { name: 'Back' }));
    expect(await screen.findByRole('button', { name: /Ash Lofts/ })).toBeInTheDocument();
    expect(view?.asked.filter((path) => path.startsWith('/properties?'))).toEqual(['/properties?limit=200']);
  });

  it("shows a description's line breaks as breaks and everything else as text", async () => {
    const description = 'a<br/>b<BR>c<img src=x onerror="window.hit=1">';
    cloud.use(
      http.get(at('/modules/property_management/properties/p-elm'), () =>
        HttpResponse.json({ ...sampleDetail, marketing: { ...sampleDetail.marketing, description } }),
      ),
    );
    show();
    await openElm();
    const body = section('Description').querySelector('p')!;
    expect([...body.childNodes].map((node) => node.nodeName)).toEqual(['#text', 'BR', '#text']);
    expect(body.childNodes[2]?.textContent).toBe('b<BR>c<img src=x onerror="window.hit=1">');
    expect(body.querySelector('img')).toBeNull();
  });

  it("counts a portfolio with its owner's property, and a card opens that property in place of this one", async () => {
    show();
    await openElm();
    expect(within(section('Property Owner')).getByText('Portfolio (3 properties)')).toBeInTheDocument();
    await userEvent.click(screen.getByRole('button', { name: /Oak Flat View in Properties/ }));
    expect(await screen.findByRole('heading', { name: 'Property p-oak' })).toBeInTheDocument();
    expect(screen.queryByRole('heading', { name: 'Elm House' })).not.toBeInTheDocument();
    expect(view?.asked).toContain('/properties/p-oak');
  });

  it('drops a late answer for a property no longer shown', async () => {
    let release = () => {};
    const held = new Promise<void>((resolve) => (release = resolve));
    cloud.use(
      http.get(at('/modules/property_management/properties/p-elm'), async () => {
        await held;
        return HttpResponse.json(sampleDetail);
      }),
    );
    show();
    await userEvent.click(await screen.findByRole('button', { name: /Elm House/ }));
    expect(screen.getByText('Loading...')).toBeInTheDocument();
    await userEvent.click(screen.getByRole('button', { name: 'Back' }));
    await userEvent.click(screen.getByRole('button', { name: /Oak Flat/ }));
    expect(await screen.findByRole('heading', { name: 'Property p-oak' })).toBeInTheDocument();
    release();
    await waitFor(() => expect(view?.asked).toContain('/properties/p-elm'));
    // Give the held answer its turn: it must not replace the property shown.
    await new Promise((resolve) => setTimeout(resolve, 0));
    expect(screen.getByRole('heading', { name: 'Property p-oak' })).toBeInTheDocument();
    expect(screen.queryByRole('heading', { name: 'Elm House' })).not.toBeInTheDocument();
  });

  it.each([
    [HttpResponse.json({ detail: 'gone' }, { status: 404 })],
    [HttpResponse.json({ detail: 'down' }, { status: 500 })],
  ])('shows "Property not found." when the detail fails (%#)', async (reply) => {
    cloud.use(http.get(at('/modules/property_management/properties/:id'), () => reply.clone()));
    show();
    await userEvent.click(await screen.findByRole('button', { name: /Elm House/ }));
    expect(await screen.findByText('Property not found.')).toBeInTheDocument();
  });

  it('asks for an id with a slash encoded', async () => {
    cloud.use(
      http.get(at('/modules/property_management/properties'), () =>
        HttpResponse.json({ ...sampleProperties, properties: [{ id: 'a/b', name: 'Slash Court' }] }),
      ),
    );
    show();
    await userEvent.click(await screen.findByRole('button', { name: /Slash Court/ }));
    await waitFor(() => expect(view?.asked).toContain('/properties/a%2Fb'));
  });
});
