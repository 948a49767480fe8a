// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { filterFinancials, monthOf, occupancy, performingProperties, signedAmount } from './financial-rules';
import { businessPalette as colors } from '../../../lib/kit';

describe('financial rules', () => {
  it.each([
    [0, new Date(2025, 2, 31), '2025-03'],
    [-1, new Date(2025, 2, 31), '2025-02'],
    [-2, new Date(2025, 2, 31), '2025-01'],
    [-3, new Date(2025, 2, 31), '2024-12'],
    [-15, new Date(2025, 0, 15), '2023-10'],
  ])('offset %i from %s is %s', (offset, now, month) => {
    expect(monthOf(offset, now)).toBe(month);
  });

  it.each([
    [{ total_properties: 0, occupied: 0 }, '0.0%'],
    [{ occupied: 2 }, '0.0%'],
    [{ total_properties: 3, occupied: 2 }, '66.7%'],
  ])('occupancy of %j is %s', (summary, text) => {
    expect(occupancy(summary)).toBe(text);
  });

  it.each([
    [-50, '-$50', colors.red],
    [0, '+$0', colors.green],
    [1234.5, '+$1,234.5', colors.green],
  ])('the amount %d reads %s', (amount, text, color) => {
    expect(signedAmount(amount)).toEqual({ text, color });
  });

  it('searches property rows by name, address or owner and transactions by description or property', () => {
    const properties = [
      { id: 'a', name: 'Elm', owner: 'Olive' },
      { id: 'b', name: 'Oak', address: '1 olive way' },
      { id: 'c', name: 'Ash' },
    ];
    const transactions = [
      { id: 't1', description: 'Rent', property: 'Elm' },
      { id: 't2', description: 'OLIVE payout' },
    ];
    const found = filterFinancials(properties, transactions, 'olive');
    expect(found.properties.map((p) => p.id)).toEqual(['a', 'b']);
    expect(found.transactions.map((t) => t.id)).toEqual(['t2']);
  });

  it('shows at most 8 performing properties, those with rent or expenses', () => {
    const rows = Array.from({ length: 12 }, (_, i) => ({ id: String(i), gross_rent: i % 3 === 0 ? 0 : 100 }));
    expect(performingProperties([{ id: 'x', expenses: 5 }, ...rows]).map((p) => p.id)).toEqual([
      'x',
      '1',
      '2',
      '4',
      '5',
      '7',
      '8',
      '10',
    ]);
  });
});
