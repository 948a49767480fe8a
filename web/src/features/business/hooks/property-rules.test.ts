// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { readPropertyDetail, type PropertyDetail } from './pm-records';
import {
  figures,
  financialRows,
  policyRows,
  rowFacts,
  shownProperties,
  specRows,
  unitFacts,
  unitRent,
} from './property-rules';

const detail = (fields: Record<string, unknown>): PropertyDetail => readPropertyDetail({ id: 'p', ...fields })!;
const shown = (rows: ReturnType<typeof financialRows>) =>
  rows.filter((r) => r.value !== undefined && r.value !== '').map((r) => [r.label, r.value]);

describe('property rules', () => {
  it('reads a bare detail with its lists as arrays and its groups as objects', () => {
    const d = detail({ units: 'none', financials: null });
    expect(d.units).toEqual([]);
    expect(d.owner_portfolio).toEqual([]);
    expect(d.financials).toEqual({});
    expect(d.marketing.pets_allowed).toBeNull();
  });

  it.each([
    [{ pets_allowed: null, smoking_allowed: false }, null],
    [{ smoking_allowed: false }, null],
    [
      { pets_allowed: false, smoking_allowed: false },
      [
        ['Pets Allowed', 'No'],
        ['Smoking', 'No'],
      ],
    ],
    [
      { pets_allowed: true, smoking_allowed: true },
      [
        ['Pets Allowed', 'Yes'],
        ['Smoking', 'Allowed'],
      ],
    ],
    [{ pets_allowed: null, lease_terms: 12 }, [['Lease Term', '12 Months']]],
    [{ pets_allowed: null, lease_terms: 6, lease_terms_units: 'Weeks' }, [['Lease Term', '6 Weeks']]],
  ])('policies of %j are %j', (marketing, rows) => {
    const policies = policyRows(detail({ marketing }));
    expect(policies && shown(policies)).toEqual(rows);
  });

  it.each([
    [{ current_rent: 0, market_rent: 1500 }, '$1,500.00/mo'],
    [{ current_rent: 1800, market_rent: 1500 }, '$1,800.00/mo'],
    [{ current_rent: 0, market_rent: 0 }, null],
    [{}, null],
  ])('a unit with %j shows the rent %j', (unit, rent) => {
    expect(unitRent({ id: 'u', ...unit })).toBe(rent);
  });

  it('shows unit values that are present, 0 included', () => {
    expect(unitFacts({ id: 'u', bedrooms: 0, sqft: 700 })).toEqual(['0 bd', '700 sqft']);
  });

  it("shows a row's rooms and rent only above 0", () => {
    expect(rowFacts({ id: 'p', bedrooms: 0, bathrooms: 1.5, target_rent: 0 })).toEqual(['1.5 ba']);
    expect(rowFacts({ id: 'p', bedrooms: 2, target_rent: 1200 })).toEqual(['2 bd', '$1,200.00/mo']);
  });

  it("leaves a missing target rent out of the financials and sums the residents' balances", () => {
    const d = detail({
      financials: { active_monthly_rent: 1000, target_deposit: 900, overdue_charges: 0, pending_charges: 25 },
      tenants: [{ id: 'a', balance: 10 }, { id: 'b', balance: 5.5 }, { id: 'c' }],
    });
    expect(shown(financialRows(d))).toEqual([
      ['Monthly Rent Roll', '$1,000.00'],
      ['Target Deposit', '$900.00'],
      ['Pending Charges', '$25.00'],
      ['Outstanding Balance', '$15.50'],
    ]);
  });

  it('writes the area with thousands separators and leaves zero specs out', () => {
    const rows = shown(
      specRows(detail({ address_line1: '1 Elm', specs: { sqft: 12500, floors: 0, year_built: 1990 } })),
    );
    expect(rows).toEqual([
      ['Address', '1 Elm'],
      ['Sq Ft', '12,500'],
      ['Year Built', 1990],
    ]);
  });

  it('builds the figures strip in order, each by its rule', () => {
    const full = detail({
      unit_count: 4,
      tenants: [{ id: 't' }],
      financials: { active_monthly_rent: 100, overdue_charges: 5 },
      active_work_orders: [{ id: 'w' }],
      prospects: [{ id: 'p' }, { id: 'q' }],
    });
    expect(figures(full).map((f) => [f.label, f.value])).toEqual([
      ['Units', '4'],
      ['Tenants', '1'],
      ['Rent Roll', '$100.00'],
      ['Overdue', '$5.00'],
      ['Work Orders', '1'],
      ['Prospects', '2'],
    ]);
    expect(
      figures(detail({ unit_count: 0, financials: { overdue_charges: 0 } })).map((f) => [f.label, f.value]),
    ).toEqual([['Rent Roll', '—']]);
  });

  it('filters rows by the chip and by name or address, case ignored', () => {
    const list = [
      { id: '1', name: 'Elm House', address: '1 Elm St', status: 'vacant' },
      { id: '2', name: 'Oak Flat', address: '2 ELM Rd', status: 'occupied' },
      { id: '3', name: 'Ash', address: '3 Ash', status: 'vacant' },
    ];
    expect(shownProperties(list, 'all', 'elm').map((p) => p.id)).toEqual(['1', '2']);
    expect(shownProperties(list, 'vacant', '').map((p) => p.id)).toEqual(['1', '3']);
    expect(shownProperties(list, 'vacant', 'elm').map((p) => p.id)).toEqual(['1']);
  });
});
