// What the credit views derive from the cloud's answers: the pools' unspent
// share, the spending per local day, the time a job saved, the low balance.
import { roundTo2 } from '../../../lib/billing/format';
import type { Drain, Pool, Wallet } from '../api/billing-queries';

export interface PoolShare {
  readonly id: 'plan' | 'purchased' | 'earned';
  readonly label: string;
  readonly remaining: number;
  readonly granted: number;
  /** Of the granted total, 0 to 1. */
  readonly share: number;
}

export interface PoolSummary {
  readonly pools: readonly PoolShare[];
  /** Whole percent of the granted credits still unspent; 0 when nothing was granted. */
  readonly unspentPercent: number;
}

const POOLS = [
  ['plan', 'Plan'],
  ['purchased', 'Top-up'],
  ['earned', 'Earned'],
] as const;

const num = (value: unknown) => (typeof value === 'number' && Number.isFinite(value) ? value : 0);

export function poolSummary(buckets: Wallet['buckets']): PoolSummary {
  const raw = POOLS.map(([id, label]) => {
    const pool: Pool | undefined = buckets?.[id];
    return { id, label, remaining: num(pool?.remaining_credits), granted: num(pool?.granted_credits) };
  });
  const grantedTotal = raw.reduce((sum, pool) => sum + Math.max(0, pool.granted), 0);
  const unspent = raw.reduce((sum, pool) => sum + Math.max(0, Math.min(pool.remaining, pool.granted)), 0);
  return {
    pools: raw.map((pool) => ({ ...pool, share: grantedTotal > 0 ? Math.max(0, pool.granted) / grantedTotal : 0 })),
    unspentPercent: grantedTotal > 0 ? Math.round((unspent / grantedTotal) * 100) : 0,
  };
}

export const WEEKDAY_LETTERS = ['S', 'M', 'T', 'W', 'T', 'F', 'S'] as const;
export const USAGE_DAYS = 14;

export interface DayBucket {
  readonly key: string;
  readonly weekday: (typeof WEEKDAY_LETTERS)[number];
  readonly dayOfMonth: number;
  readonly credits: number;
  readonly isToday: boolean;
}

const pad = (value: number) => String(value).padStart(2, '0');
export const localDateKey = (date: Date) => `${date.getFullYear()}-${pad(date.getMonth() + 1)}-${pad(date.getDate())}`;

/** The 14 local calendar days ending on `now`'s day, oldest first, with the credits drained on each. */
export function dayBuckets(drains: readonly Drain[], now: Date): DayBucket[] {
  const days: { key: string; weekday: DayBucket['weekday']; dayOfMonth: number }[] = [];
  for (let back = USAGE_DAYS - 1; back >= 0; back--) {
    // Calendar arithmetic, so days across a clock change stay whole days.
    const day = new Date(now.getFullYear(), now.getMonth(), now.getDate() - back);
    days.push({ key: localDateKey(day), weekday: WEEKDAY_LETTERS[day.getDay()]!, dayOfMonth: day.getDate() });
  }
  const sums = new Map(days.map((day) => [day.key, 0]));
  for (const drain of drains) {
    if (drain.refunded_at) continue;
    const at = new Date(drain.created_at);
    if (typeof drain.created_at !== 'string' || Number.isNaN(at.getTime())) continue;
    const key = localDateKey(at);
    const sum = sums.get(key);
    if (sum !== undefined) sums.set(key, sum + Math.max(0, num(drain.millicredits)) / 1000);
  }
  const today = localDateKey(now);
  return days.map((day) => ({ ...day, credits: roundTo2(sums.get(day.key) ?? 0), isToday: day.key === today }));
}

export interface UsageFigures {
  readonly total: number;
  readonly peak: number;
  readonly today: number;
  readonly activeDays: number;
  readonly perActiveDay: number;
}

export function usageFigures(days: readonly DayBucket[]): UsageFigures {
  const total = days.reduce((sum, day) => sum + day.credits, 0);
  const activeDays = days.filter((day) => day.credits > 0).length;
  return {
    total: roundTo2(total),
    peak: roundTo2(Math.max(0, ...days.map((day) => day.credits))),
    today: roundTo2(days.find((day) => day.isToday)?.credits ?? 0),
    activeDays,
    perActiveDay: activeDays > 0 ? roundTo2(total / activeDays) : 0,
  };
}

export const STRIP_HEIGHT = 44;

/** A bar's height in px: at least 3 for a day with credits, 1 for a day without. */
export function barHeight(credits: number, peak: number): number {
  const floor = credits > 0 ? 3 : 1;
  return Math.max(floor, peak > 0 ? Math.round((credits / peak) * STRIP_HEIGHT) : 0);
}

/** "59s", "2m", "1h", "1h 1m"; "—" for a negative or missing time. */
export function timeSaved(seconds: number | null | undefined): string {
  if (typeof seconds !== 'number' || !Number.isFinite(seconds) || seconds < 0) return '—';
  if (seconds < 60) return `${Math.round(seconds)}s`;
  const minutes = Math.round(seconds / 60);
  if (minutes < 60) return `${minutes}m`;
  const rest = minutes % 60;
  return `${Math.floor(minutes / 60)}h${rest === 0 ? '' : ` ${rest}m`}`;
}

/** At or under a quarter of what was granted; never when nothing was granted. */
export function isLowBalance(balance: number, granted: unknown): boolean {
  return typeof granted === 'number' && granted > 0 && (balance / granted) * 100 <= 25;
}
