// The data widgets' reading of their config and answers.
import { valueAt } from './webhook-read';

export type StatValue = number | string;

const isRecord = (value: unknown): value is Record<string, unknown> =>
  typeof value === 'object' && value !== null && !Array.isArray(value);

/** A figure as configured or read: numbers and text; anything else is nothing. */
export const statValueOf = (value: unknown): StatValue | null =>
  (typeof value === 'number' && Number.isFinite(value)) || typeof value === 'string' ? value : null;

/** A stat's new value from a webhook answer: the value at `json_path`, else the answer's `value`. */
export function statFromAnswer(answer: unknown, jsonPath: string): StatValue | null {
  const atPath = jsonPath === '' ? undefined : statValueOf(valueAt(answer, jsonPath));
  if (atPath !== undefined && atPath !== null) return atPath;
  return isRecord(answer) ? statValueOf(answer.value) : null;
}

export interface StatState {
  readonly value: StatValue;
  readonly previous: number | null;
}

/** The next state after a read: the shown value becomes the previous one when it is a number. */
export const nextStat = (shown: StatValue, read: StatValue | null): StatState => ({
  value: read ?? '–',
  previous: typeof shown === 'number' ? shown : null,
});

export type Trend = 'up' | 'down' | 'flat';

export function trendOf({ value, previous }: StatState): { trend: Trend; difference: number } | null {
  if (typeof value !== 'number' || previous === null) return null;
  const difference = value - previous;
  return { trend: difference > 0 ? 'up' : difference < 0 ? 'down' : 'flat', difference };
}

/** The list in an answer (or at `json_path` in it); null when it is not a list. */
export function listFromAnswer(answer: unknown, jsonPath: string): unknown[] | null {
  const part = valueAt(answer, jsonPath);
  return Array.isArray(part) ? part : null;
}

export interface Bar {
  readonly label: string;
  readonly value: number;
}

export const barsOf = (list: readonly unknown[]): Bar[] =>
  list.filter(isRecord).map((item) => ({
    label: typeof item.label === 'string' ? item.label : String(item.label ?? ''),
    value: typeof item.value === 'number' && Number.isFinite(item.value) ? item.value : Number(item.value) || 0,
  }));

/** Each bar's height in percent of the largest (the divisor at least 1), at least 4. */
export function barHeights(bars: readonly Bar[]): number[] {
  const largest = Math.max(1, ...bars.map((bar) => bar.value));
  return bars.map((bar) => Math.max(4, (bar.value / largest) * 100));
}

export const rowsOf = (list: readonly unknown[]): Record<string, unknown>[] => list.filter(isRecord);

export function tableColumns(configured: unknown, rows: readonly Record<string, unknown>[]): string[] {
  if (Array.isArray(configured) && configured.length > 0) return configured.map(String);
  return rows[0] ? Object.keys(rows[0]) : [];
}
