// What a goal is in the store, made from the cloud's record, and the rules the
// panel draws by: progress words, milestones and the slider's keys.

export interface GoalSuggestion {
  readonly task: string;
  readonly why?: string;
  readonly started_at?: string;
}

export interface GoalSetupRec {
  /** "composio", "machine", or another kind for files and folders. */
  readonly kind: string;
  readonly label: string;
  readonly toolkit?: string;
  readonly done_at?: string;
}

export interface Goal {
  readonly id: string;
  readonly title: string;
  /** A whole number from 0 to 100. */
  readonly progress: number;
  readonly createdAt: number;
  readonly fromOnboarding: boolean;
  readonly suggestions: readonly GoalSuggestion[];
  readonly suggestedAt: number | null;
  readonly setupRecs: readonly GoalSetupRec[];
  readonly setupRecsAt: number | null;
  /** Made here and not yet confirmed by the cloud. */
  readonly pending: boolean;
  /** New suggestions were asked for and have not come. */
  readonly suggesting: boolean;
}

export const MILESTONES = [0, 25, 50, 75, 100] as const;
export const PROGRESS_STEP = 5;

type Row = Readonly<Record<string, unknown>>;
const isRow = (value: unknown): value is Row => typeof value === 'object' && value !== null && !Array.isArray(value);
const optionalText = (value: unknown): string | undefined =>
  typeof value === 'string' && value !== '' ? value : undefined;

/** Rounded and held within 0..100; anything unreadable is 0. */
export function clampProgress(value: unknown): number {
  const number = typeof value === 'number' ? value : Number(value);
  if (!Number.isFinite(number)) return 0;
  return Math.min(100, Math.max(0, Math.round(number)));
}

function timeOf(value: unknown): number | null {
  if (typeof value !== 'string' && typeof value !== 'number') return null;
  const ms = typeof value === 'number' ? value : Date.parse(value);
  return Number.isFinite(ms) ? ms : null;
}

function suggestionsOf(value: unknown): GoalSuggestion[] {
  if (!Array.isArray(value)) return [];
  return value.filter(isRow).flatMap((row) => {
    const task = optionalText(row.task);
    if (task === undefined) return [];
    const why = optionalText(row.why);
    const started = optionalText(row.started_at);
    return [{ task, ...(why !== undefined && { why }), ...(started !== undefined && { started_at: started }) }];
  });
}

function setupRecsOf(value: unknown): GoalSetupRec[] {
  if (!Array.isArray(value)) return [];
  return value.filter(isRow).flatMap((row) => {
    const kind = optionalText(row.kind);
    const label = optionalText(row.label);
    if (kind === undefined || label === undefined) return [];
    const toolkit = optionalText(row.toolkit);
    const done = optionalText(row.done_at);
    return [{ kind, label, ...(toolkit !== undefined && { toolkit }), ...(done !== undefined && { done_at: done }) }];
  });
}

/** The store's goal from a cloud record; null for a record without an id. */
export function goalFromRecord(record: unknown, now: number): Goal | null {
  if (!isRow(record)) return null;
  const id = optionalText(record.id);
  if (id === undefined) return null;
  return {
    id,
    title: typeof record.title === 'string' ? record.title : '',
    progress: clampProgress(record.progress),
    createdAt: timeOf(record.created_at) ?? now,
    fromOnboarding: record.source === 'onboarding',
    suggestions: suggestionsOf(record.suggestions),
    suggestedAt: timeOf(record.suggestions_at),
    setupRecs: setupRecsOf(record.setup_recs),
    setupRecsAt: timeOf(record.setup_recs_at),
    pending: false,
    suggesting: false,
  };
}

/** The goals of a `goals.list` answer: a list, or an object holding one under `goals`. */
export function goalsFromAnswer(answer: unknown, now: number): Goal[] {
  const list = isRow(answer) ? answer.goals : answer;
  if (!Array.isArray(list)) return [];
  return list.flatMap((record) => goalFromRecord(record, now) ?? []);
}

/** White space runs folded into one space, and the ends trimmed. */
export const goalTitle = (text: string): string => text.replace(/\s+/g, ' ').trim();

export function progressWord(progress: number): string {
  if (progress >= 100) return 'Done';
  if (progress >= 80) return 'Almost there';
  if (progress >= 50) return 'Past halfway';
  if (progress > 0) return 'Underway';
  return 'Just set';
}

/** The value a key moves the slider to; null for a key the slider does not take. */
export function progressForKey(key: string, shift: boolean, value: number): number | null {
  const step = shift ? 2 * PROGRESS_STEP : PROGRESS_STEP;
  switch (key) {
    case 'ArrowRight':
    case 'ArrowUp':
      return clampProgress(value + step);
    case 'ArrowLeft':
    case 'ArrowDown':
      return clampProgress(value - step);
    case 'Home':
      return 0;
    case 'End':
      return 100;
    default:
      return null;
  }
}

/** The value at a pointer `fraction` of the track's width, a multiple of 5. */
export const progressAtFraction = (fraction: number): number =>
  clampProgress(Math.round((Math.min(1, Math.max(0, fraction)) * 100) / PROGRESS_STEP) * PROGRESS_STEP);

export type MilestoneLook = 'reached' | 'next' | 'ahead';

/** Reached: the value is at least the mark (above 0 for the 0 mark); next: the first mark above the value. */
export function milestoneLook(mark: number, progress: number): MilestoneLook {
  const reached = mark === 0 ? progress > 0 : progress >= mark;
  if (reached) return 'reached';
  return MILESTONES.find((m) => m > progress) === mark ? 'next' : 'ahead';
}
