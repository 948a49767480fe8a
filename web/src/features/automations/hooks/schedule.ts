// The schedule model of an automation: the repeat choices, the five-field cron
// text and English description made from a first run and a repeat, and the
// way back from a stored cron to those choices. Everything is the machine's
// local time.

export type Repeat = 'none' | '15min' | 'hour' | 'day' | 'week' | '2week' | 'month';

export const REPEAT_OPTIONS: readonly { readonly value: Repeat; readonly label: string }[] = [
  { value: 'none', label: "Don't repeat" },
  { value: '15min', label: 'Every 15 min' },
  { value: 'hour', label: 'Every hour' },
  { value: 'day', label: 'Every day' },
  { value: 'week', label: 'Every week' },
  { value: '2week', label: 'Every 2 weeks' },
  { value: 'month', label: 'Every month' },
];

export const MONTHS = ['Jan', 'Feb', 'Mar', 'Apr', 'May', 'Jun', 'Jul', 'Aug', 'Sep', 'Oct', 'Nov', 'Dec'] as const;
export const WEEKDAYS = ['Sun', 'Mon', 'Tue', 'Wed', 'Thu', 'Fri', 'Sat'] as const;

const twoDigits = (n: number) => String(n).padStart(2, '0');

/** The 12-hour clock: 9 AM, 9:30 PM, 12 AM. */
export function timeText(hour: number, minute: number): string {
  const twelve = hour % 12 === 0 ? 12 : hour % 12;
  return `${twelve}${minute === 0 ? '' : `:${twoDigits(minute)}`} ${hour < 12 ? 'AM' : 'PM'}`;
}

/** Jan 5. */
export const dateText = (date: Date) => `${MONTHS[date.getMonth()]} ${date.getDate()}`;
/** Mon. */
export const weekdayText = (date: Date) => WEEKDAYS[date.getDay()] as string;

export function ordinalSuffix(day: number): string {
  if (day === 1 || day === 21 || day === 31) return 'st';
  if (day === 2 || day === 22) return 'nd';
  if (day === 3 || day === 23) return 'rd';
  return 'th';
}

export interface Schedule {
  readonly cron: string;
  readonly description: string;
}

export function buildSchedule(date: Date, hour: number, minute: number, repeat: Repeat): Schedule {
  const time = timeText(hour, minute);
  const day = date.getDate();
  const month = date.getMonth() + 1;
  const dow = date.getDay();
  switch (repeat) {
    case 'none':
      return { cron: `${minute} ${hour} ${day} ${month} *`, description: `Once on ${dateText(date)} at ${time}` };
    case '15min':
      return { cron: '*/15 * * * *', description: `Every 15 min starting ${dateText(date)} at ${time}` };
    case 'hour':
      return {
        cron: `${minute} * * * *`,
        description: `Every hour at :${twoDigits(minute)} starting ${dateText(date)} at ${time}`,
      };
    case 'day':
      return { cron: `${minute} ${hour} * * *`, description: `Daily at ${time}` };
    case 'week':
      return { cron: `${minute} ${hour} * * ${dow}`, description: `Weekly on ${weekdayText(date)} at ${time}` };
    case '2week':
      return { cron: `${minute} ${hour} * * ${dow}`, description: `Every 2 weeks on ${weekdayText(date)} at ${time}` };
    case 'month':
      return {
        cron: `${minute} ${hour} ${day} * *`,
        description: `Monthly on the ${day}${ordinalSuffix(day)} at ${time}`,
      };
  }
}

export interface ScheduleChoice {
  /** The run's day; none when the task names no next run. */
  readonly date: Date | null;
  readonly hour: number;
  readonly minute: number;
  readonly repeat: Repeat;
}

const wholeNumber = (text: string | undefined, fallback: number) => {
  const value = Number.parseInt(text ?? '', 10);
  return Number.isNaN(value) ? fallback : value;
};

/** The editor's choices from a stored task; a next run, when known, sets the day and time. */
export function readSchedule(
  cron: string | null | undefined,
  description: string | null | undefined,
  nextRunAt: string | null | undefined,
): ScheduleChoice {
  let choice: ScheduleChoice = { date: null, hour: 9, minute: 0, repeat: 'week' };
  if (cron && cron.trim() !== '') {
    const [f0, f1, f2, f3, f4] = cron.trim().split(/\s+/);
    const minute = wholeNumber(f0, 0);
    let hour = wholeNumber(f1, 9);
    let repeat: Repeat;
    if (f0 === '*/15') repeat = '15min';
    else if (f1 === '*') {
      repeat = 'hour';
      hour = 0;
    } else if (f2 === '*' && f4 !== '*') {
      repeat = (description ?? '').toLowerCase().includes('2 week') ? '2week' : 'week';
    } else if (f2 === '*' && f3 === '*' && f4 === '*') repeat = 'day';
    else if (f3 === '*' && f2 !== '*') repeat = 'month';
    else repeat = 'none';
    choice = { date: null, hour, minute, repeat };
  }
  if (nextRunAt) {
    const next = new Date(nextRunAt);
    if (!Number.isNaN(next.getTime())) {
      choice = { ...choice, date: next, hour: next.getHours(), minute: next.getMinutes() };
    }
  }
  return choice;
}

/** The run's moment: the day at the hour and minute, zero seconds, local time. */
export const runMoment = (date: Date, hour: number, minute: number) =>
  new Date(date.getFullYear(), date.getMonth(), date.getDate(), hour, minute, 0, 0);

export const isPast = (date: Date, hour: number, minute: number, now: number) =>
  runMoment(date, hour, minute).getTime() < now;

/** A new automation's first run: a quarter of an hour from now. */
export function proposedRun(now: number): { date: Date; hour: number; minute: number } {
  const at = new Date(now + 15 * 60_000);
  return { date: at, hour: at.getHours(), minute: at.getMinutes() };
}

/** What an hour or minute field keeps of what is typed: at most two digits. */
export const fieldDigits = (typed: string) => typed.replace(/\D/g, '').slice(0, 2);

/** The 12-hour text an hour field shows. */
export const shownHour = (hour: number) => String(hour % 12 === 0 ? 12 : hour % 12);

/** The typed 12-hour text read into the current half of the day. */
export function hourFromTyped(typed: string, current: number): number {
  const value = Number.parseInt(typed, 10);
  const twelve = Number.isNaN(value) || value < 1 ? 1 : Math.min(value, 12);
  if (current >= 12) return twelve === 12 ? 12 : twelve + 12;
  return twelve === 12 ? 0 : twelve;
}

export function minuteFromTyped(typed: string): number {
  const value = Number.parseInt(typed, 10);
  return Number.isNaN(value) || value < 0 ? 0 : Math.min(value, 59);
}

export const toAm = (hour: number) => (hour >= 12 ? hour - 12 : hour);
export const toPm = (hour: number) => (hour < 12 ? hour + 12 : hour);
