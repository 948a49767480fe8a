// The display rules the business views share: money, dates, labelled rows,
// line breaks in synced descriptions, and the links that hand a number or an
// address to another application.

const MISSING = '—';

const dollars = new Intl.NumberFormat('en-US', {
  style: 'currency',
  currency: 'USD',
  minimumFractionDigits: 2,
  maximumFractionDigits: 2,
});
const looseDollars = new Intl.NumberFormat('en-US', {
  style: 'currency',
  currency: 'USD',
  minimumFractionDigits: 0,
  maximumFractionDigits: 2,
});

const isAmount = (value: unknown): value is number => typeof value === 'number' && Number.isFinite(value);

/** "$1,234.50"; "—" when there is no amount. */
export const money = (value: unknown): string => (isAmount(value) ? dollars.format(value) : MISSING);

/** "$1,234" or "$1,234.5": no forced decimals; "—" when there is no amount. */
export const moneyLoose = (value: unknown): string => (isAmount(value) ? looseDollars.format(value) : MISSING);

/** The locale's short date of an ISO text; a text that is not a date is shown as it came. */
export function shortDate(value: string | undefined): string {
  if (!value) return '';
  const at = new Date(value);
  return Number.isNaN(at.getTime()) ? value : at.toLocaleDateString();
}

/** The locale's date and time of an ISO text; a text that is not a date is shown as it came. */
export function dateTime(value: string | undefined): string {
  if (!value) return '';
  const at = new Date(value);
  return Number.isNaN(at.getTime()) ? value : at.toLocaleString();
}

export type RowValue = string | number | boolean | null | undefined;

/** A labelled row is shown only with a value: missing, empty text and false leave it out. */
export const hasValue = (value: RowValue): value is string | number | true =>
  value !== undefined && value !== null && value !== '' && value !== false;

/** The labelled rows that have a value, in order. */
export function shownRows(rows: ReadonlyArray<readonly [label: string, value: RowValue]>) {
  return rows.filter((row): row is readonly [string, string | number | true] => hasValue(row[1]));
}

/** A line-break tag: lower-case "br", then blanks and a slash allowed before the bracket. */
const BREAK = /<br[\s/]*>/;

/** The lines of a synced text split at its line-break tags; the pieces stay text, never markup. */
export const breakLines = (value: string): string[] => value.split(BREAK);

/**
 * A `tel:`, `sms:` or `mailto:` link. The characters that would start a query
 * or another field are encoded, so a crafted address adds no header or body.
 */
export function contactHref(scheme: 'tel' | 'sms' | 'mailto', value: string): string {
  return `${scheme}:${value.replace(/[?&#\r\n]/g, (ch) => encodeURIComponent(ch))}`;
}

/** The name as shown: trimmed, or "Unknown". */
export const displayName = (name: string | undefined): string => name?.trim() || 'Unknown';

/** The round initial of a name: its first character upper-cased, or "?". */
export const initialOf = (name: string | undefined): string => name?.trim().charAt(0).toUpperCase() || '?';
