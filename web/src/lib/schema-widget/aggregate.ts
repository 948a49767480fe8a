// Single figures from records, and how figures are written.
import type { DataRecord } from './schema';

/** A value as a number, or none when it does not read as one. */
export function numberOf(value: unknown): number | null {
  if (typeof value === 'number') return Number.isFinite(value) ? value : null;
  if (typeof value === 'string' && value.trim() !== '') {
    const parsed = Number(value);
    return Number.isFinite(parsed) ? parsed : null;
  }
  return null;
}

/** Count (also with no aggregate named), or sum, avg, min, max over the numbers in `field`; none otherwise. */
export function aggregate(records: readonly DataRecord[], field?: string, name?: string): number | null {
  if (name === undefined || name === 'count') return records.length;
  if (!field) return null;
  const values = records.map((record) => numberOf(record.data[field])).filter((value) => value !== null);
  if (values.length === 0) return null;
  switch (name) {
    case 'sum':
      return values.reduce((a, b) => a + b, 0);
    case 'avg':
      return values.reduce((a, b) => a + b, 0) / values.length;
    case 'min':
      return Math.min(...values);
    case 'max':
      return Math.max(...values);
    default:
      return null;
  }
}

const separated = new Intl.NumberFormat('en-US', { maximumFractionDigits: 20 });
const oneDecimal = new Intl.NumberFormat('en-US', { minimumFractionDigits: 1, maximumFractionDigits: 1 });

/** A number with thousands separators, as written. */
export const withSeparators = (value: number): string => separated.format(value);

export const NOTHING = '—';

/** A stat's figure by its `format`. */
export function formatValue(value: number | null, format?: unknown): string {
  if (value === null) return NOTHING;
  switch (format) {
    case 'currency':
      return `$${withSeparators(value)}`;
    case 'percent':
      return `${value.toFixed(1)}%`;
    case 'duration':
      return `${value.toFixed(1)}s`;
    default:
      return withSeparators(value);
  }
}

/** Millions and thousands with one decimal; below that whole numbers with separators, others one decimal. */
export function compactNumber(value: number): string {
  const size = Math.abs(value);
  if (size >= 1_000_000) return `${(value / 1_000_000).toFixed(1)}M`;
  if (size >= 1_000) return `${(value / 1_000).toFixed(1)}K`;
  return Number.isInteger(value) ? withSeparators(value) : oneDecimal.format(value);
}
