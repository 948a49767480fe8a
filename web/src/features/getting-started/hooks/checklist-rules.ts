// What the getting-started card shows of the checklist record: the four steps
// in their order, how many are left, and the arcs of its progress ring.

export interface ChecklistItem {
  readonly id: string;
  readonly title?: string;
  readonly completed_at?: string | null;
}

export interface ChecklistRecord {
  readonly items?: readonly ChecklistItem[];
  readonly collapsed?: boolean;
  readonly dismissed_at?: string | null;
}

export const SHOWN_STEPS = [
  { id: 'tour', title: 'Take the tour' },
  { id: 'connect', title: 'Connect your platforms and tools' },
  { id: 'first_automation', title: 'Put something on autopilot' },
  { id: 'first_task', title: 'Watch Olvy work' },
] as const;

export type StepId = (typeof SHOWN_STEPS)[number]['id'];

export interface ShownStep {
  readonly id: StepId;
  readonly title: string;
  readonly done: boolean;
}

/** The four steps in order, each from the record when it has it, else open with its default title. */
export function shownSteps(record: ChecklistRecord | null | undefined): ShownStep[] {
  const items = record?.items ?? [];
  return SHOWN_STEPS.map((step) => {
    const item = items.find((entry) => entry.id === step.id);
    return {
      id: step.id,
      title: typeof item?.title === 'string' && item.title !== '' ? item.title : step.title,
      done: typeof item?.completed_at === 'string' && item.completed_at !== '',
    };
  });
}

const WORDS = ['One', 'Two', 'Three', 'Four', 'Five', 'Six', 'Seven', 'Eight', 'Nine', 'Ten'];

export function remainingText(left: number): string {
  if (left <= 0) return 'All done';
  return `${WORDS[left - 1] ?? String(left)} left`;
}

export const RING_GAP_DEG = 12;
const MIN_ARC_DEG = 4;

export interface RingArc {
  /** Degrees, 0 at three o'clock, clockwise. */
  readonly start: number;
  readonly sweep: number;
  readonly done: boolean;
}

/** One arc per step, the first starting at the top less half the gap; the done ones first. */
export function ringArcs(total: number, done: number): RingArc[] {
  if (total <= 0) return [];
  const slot = 360 / total;
  const sweep = Math.max(MIN_ARC_DEG, slot - RING_GAP_DEG);
  const first = -90 + RING_GAP_DEG / 2;
  return Array.from({ length: total }, (_, i) => ({ start: first + i * slot, sweep, done: i < done }));
}
