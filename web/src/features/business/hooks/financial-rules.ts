// The money of one month as the financials view and the home dashboard show it.
import { businessPalette as colors } from '../../../lib/kit';
import { moneyLoose } from './pm-format';
import type { FinancialSummary, PmTransaction, PropertyFinancialRow } from './pm-records';

const two = (n: number) => String(n).padStart(2, '0');

/** "YYYY-MM" of the month `offset` months from the one holding `now`; the day plays no part. */
export function monthOf(offset: number, now: Date): string {
  const index = now.getFullYear() * 12 + now.getMonth() + offset;
  const year = Math.floor(index / 12);
  return `${year}-${two(index - year * 12 + 1)}`;
}

/** A percentage with one decimal. */
export const percent = (value: number) => `${value.toFixed(1)}%`;

/** Occupied over all properties, 0.0% without properties. */
export function occupancy(summary: FinancialSummary): string {
  const total = summary.total_properties ?? 0;
  return percent(total > 0 ? ((summary.occupied ?? 0) / total) * 100 : 0);
}

/** An amount with its sign: "+" before amounts from 0 up, green; the currency's own minus, red. */
export function signedAmount(amount: number | undefined): { text: string; color: string } {
  const value = amount ?? 0;
  return value >= 0
    ? { text: `+${moneyLoose(value)}`, color: colors.green }
    : { text: moneyLoose(value), color: colors.red };
}

const TYPE_COLORS: Readonly<Record<string, string>> = {
  income: colors.green,
  expense: colors.red,
  fee: colors.amber,
  payout: colors.blue,
};

export const transactionColor = (type: string | undefined) =>
  (type !== undefined && Object.hasOwn(TYPE_COLORS, type) ? TYPE_COLORS[type] : undefined) ?? colors.muted;

const holds = (needle: string, ...fields: Array<string | undefined>) =>
  fields.some((field) => field?.toLowerCase().includes(needle));

export function filterFinancials(
  properties: readonly PropertyFinancialRow[],
  transactions: readonly PmTransaction[],
  search: string,
) {
  const needle = search.toLowerCase();
  if (needle === '') return { properties: [...properties], transactions: [...transactions] };
  return {
    properties: properties.filter((p) => holds(needle, p.name, p.address, p.owner)),
    transactions: transactions.filter((t) => holds(needle, t.description, t.property)),
  };
}

/** The overview's property rows: the first 8 with rent or expenses above 0. */
export const performingProperties = (properties: readonly PropertyFinancialRow[]) =>
  properties.filter((p) => (p.gross_rent ?? 0) > 0 || (p.expenses ?? 0) > 0).slice(0, 8);

export const REPORTS: ReadonlyArray<readonly [title: string, description: string]> = [
  ['Owner Statement', 'Monthly payout breakdown by property'],
  ['Rent Roll', 'Current lease inventory with rent amounts'],
  ['Vacancy Report', 'Vacant units, days on market, loss analysis'],
  ['Collections Report', 'Payment status, overdue balances, aging'],
  ['Expense Summary', 'Maintenance, utilities, vendor payments'],
  ['P&L Statement', 'Profit & loss by property or portfolio'],
];
