// The number and money texts of the billing views.

const wholeNumber = new Intl.NumberFormat('en-US', { maximumFractionDigits: 0 });

/** Credits as a rounded whole number with thousands separators; "—" for anything not a finite number. */
export function formatCredits(value: unknown): string {
  return typeof value === 'number' && Number.isFinite(value) ? wholeNumber.format(Math.round(value)) : '—';
}

/** Cents as currency text, at least two decimals. */
export function formatCents(cents: number, currency = 'usd'): string {
  return new Intl.NumberFormat('en-US', {
    style: 'currency',
    currency: currency.toUpperCase(),
    minimumFractionDigits: 2,
  }).format(cents / 100);
}

/** Credits with up to two decimals, for costs of single jobs. */
export function formatCreditsFine(value: number): string {
  return new Intl.NumberFormat('en-US', { maximumFractionDigits: 2 }).format(value);
}

export const roundTo2 = (value: number): number => Math.round(value * 100) / 100;
