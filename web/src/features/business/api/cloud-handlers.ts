// The cloud as the business views' tests meet it unless a test says otherwise:
// a small portfolio with one fully described property. Gathered by the test set-up.
import { http, HttpResponse } from 'msw';
import { API_BASE } from '../../../lib/cloud/cloud-client';

const PM = `${API_BASE}/modules/property_management`;

export const sampleProperties = {
  properties: [
    {
      id: 'p-elm',
      name: 'Elm House',
      address: '1 Elm St',
      status: 'occupied',
      bedrooms: 3,
      bathrooms: 2,
      target_rent: 2400,
    },
    { id: 'p-oak', name: 'Oak Flat', address: '2 Oak Rd', status: 'vacant', bedrooms: 0, bathrooms: 1, target_rent: 0 },
    { id: 'p-ash', name: 'Ash Lofts', address: '3 Ash Ave', status: 'vacant', property_type: 'Condo' },
  ],
  counts: { all: 12, occupied: 7, vacant: 5 },
};

const portfolioCard = (id: string, name: string) => ({
  id,
  name,
  address: `${name} Road`,
  status: 'active',
  vacant_units: 0,
  unit_count: 4,
  property_type: 'Multi-Family',
});

export const sampleDetail = {
  id: 'p-elm',
  name: 'Elm House',
  status: 'occupied',
  unit_count: 2,
  address_line1: '1 Elm St',
  city: 'Springfield',
  state: 'IL',
  zip: '62701',
  property_type: 'Duplex',
  units: [
    {
      id: 'u1',
      unit_number: 'A',
      status: 'occupied',
      bedrooms: 2,
      bathrooms: 1,
      sqft: 900,
      current_rent: 1800,
      market_rent: 1700,
    },
    { id: 'u2', unit_number: 'B', status: 'vacant', bedrooms: 0, current_rent: 0, market_rent: 1500 },
  ],
  tenants: [
    {
      id: 't1',
      name: 'Rita Renter',
      phone: '+13125550555',
      email: 'rita@elm.test',
      balance: 50,
      lease: { status: 'active', rent_amount: 1800, lease_type: 'Fixed', end_date: '2025-09-30' },
    },
  ],
  prospects: [{ id: 'pr1', name: 'Pat Prospect', status: 'touring', source: 'Zillow', move_in_date: '2025-05-01' }],
  active_work_orders: [{ id: 'w1', title: 'Leaky tap', priority: 'high', status: 'open', created_at: '2025-03-01' }],
  owner: { name: 'Olive Owner', phone: '+14155550199', email: 'olive@owner.test', address: '9 Harbor Rd' },
  owner_portfolio: [portfolioCard('p-oak', 'Oak Flat'), portfolioCard('p-ash', 'Ash Lofts')],
  financials: { active_monthly_rent: 1800, overdue_charges: 50, pending_charges: 0, target_deposit: 2400 },
  specs: { bedrooms: 3, bathrooms: 2, sqft: 1650, year_built: 1928, floors: 0 },
  marketing: {
    pets_allowed: false,
    smoking_allowed: false,
    lease_terms: 12,
    description: 'Sunny corner unit.<br/>Close to transit.',
  },
  amenities: [{ name: 'Washer', code: 'WD' }, { code: 'PARKING' }],
};

export const handlers = [
  http.get(`${PM}/properties`, () => HttpResponse.json(sampleProperties)),
  http.get(`${PM}/properties/:id`, ({ params }) =>
    params.id === sampleDetail.id
      ? HttpResponse.json(sampleDetail)
      : HttpResponse.json({
          ...sampleDetail,
          id: params.id,
          name: `Property ${String(params.id)}`,
          owner_portfolio: [],
        }),
  ),
  http.get(`${PM}/leases`, () => HttpResponse.json({ leases: [] })),
];
