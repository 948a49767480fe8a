// The system widgets' figures, worked out from the task feed's records.
import type { RunningTask, TaskEvent } from '../activity/task-feed';

const HOUR_MS = 3_600_000;
const DAY_MS = 86_400_000;

const STATUS_ORDER = ['running', 'queued', 'completed', 'failed'];
const statusRank = (status: string) => {
  const at = STATUS_ORDER.indexOf(status || 'running');
  return at === -1 ? STATUS_ORDER.length : at;
};

/** Running first, then queued, completed and failed, then the rest; ties keep their order. */
export const sortDispatch = (tasks: readonly RunningTask[]): RunningTask[] =>
  [...tasks].sort((a, b) => statusRank(a.status) - statusRank(b.status));

export const DISPATCH_SHOWN = 12;

export function dispatchColour(status: string, amber: string): string {
  switch (status) {
    case 'queued':
      return '#60A5FA';
    case 'completed':
      return '#10B981';
    case 'failed':
      return '#EF4444';
    default:
      return amber;
  }
}

const timeOf = (iso: string) => Date.parse(iso);

export function eventsWithin(events: readonly TaskEvent[], now: number, spanMs: number): number {
  return events.filter((event) => {
    const at = timeOf(event.timestamp);
    return !Number.isNaN(at) && now - at <= spanMs && at <= now;
  }).length;
}

export const EVENTS_WINDOW_MS = 600_000;

/** The session figure: events of the last hour × 2.1 + 22, rounded, within 5 … 95. */
export function sessionPercent(events: readonly TaskEvent[], now: number): number {
  return Math.min(95, Math.max(5, Math.round(eventsWithin(events, now, HOUR_MS) * 2.1 + 22)));
}

export const WEEKDAY_LABELS = ['M', 'T', 'W', 'T', 'F', 'S', 'S'] as const;
const PLACEHOLDER_HEIGHTS = [55, 38, 72, 48, 81, 34, 60];

/** Seven bar heights in percent, the last for today: events per day counted back in whole days from now. */
export function weeklyHeights(events: readonly TaskEvent[], now: number): number[] {
  const counts = Array.from({ length: 7 }, () => 0);
  for (const event of events) {
    const at = timeOf(event.timestamp);
    if (Number.isNaN(at) || at > now) continue;
    const daysAgo = Math.floor((now - at) / DAY_MS);
    if (daysAgo < 7) counts[6 - daysAgo] = (counts[6 - daysAgo] ?? 0) + 1;
  }
  return counts.map((count, i) => Math.max(8, count > 0 ? Math.min(count * 4, 95) : (PLACEHOLDER_HEIGHTS[i] ?? 8)));
}

/** Today's weekday with Monday as 0. */
export const weekdayIndex = (now: number) => (new Date(now).getDay() + 6) % 7;

/** The name an event is shown under: its agent, or for "unknown" the word after "agent=" in the detail, else "system". */
export function activityName(event: Pick<TaskEvent, 'agent_name' | 'detail'>): string {
  if (event.agent_name.toLowerCase() !== 'unknown') return event.agent_name;
  const found = /agent=(\S+)/.exec(event.detail);
  return found?.[1] ?? 'system';
}

/** The first six words, with "..." when there were more. */
export function shortDetail(detail: string): string {
  const words = detail.split(/\s+/).filter(Boolean);
  return words.length > 6 ? `${words.slice(0, 6).join(' ')}...` : words.join(' ');
}

export const ACTIVITY_FIRST_ROWS = 20;

/** How many event rows fit below `top` in a window `innerHeight` high. */
export const activityRowsFitting = (innerHeight: number, top: number) =>
  Math.max(6, Math.floor((innerHeight - top - 28) / 18));

/** The mean duration with one decimal, or "–" when there are no tasks. */
export function meanDuration(durations: readonly number[]): string {
  if (durations.length === 0) return '–';
  return (durations.reduce((sum, d) => sum + d, 0) / durations.length).toFixed(1);
}

const pad = (n: number) => String(n).padStart(2, '0');

/** English 24-hour time with seconds. */
export function clockTime(iso: string): string {
  const at = new Date(iso);
  if (Number.isNaN(at.getTime())) return '--:--:--';
  return `${pad(at.getHours())}:${pad(at.getMinutes())}:${pad(at.getSeconds())}`;
}

/** English 12-hour hour and two-digit minute. */
export const noteTime = (atMs: number) =>
  new Date(atMs).toLocaleTimeString('en-US', { hour: 'numeric', minute: '2-digit' });
