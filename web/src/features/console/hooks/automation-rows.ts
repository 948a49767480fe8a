// The Console's automation rows: what each shows, its state and badge, and the
// families consecutive rows are grouped under.
import type { RecurringTask } from '../../../lib/cloud/recurring-tasks';

export const AUTOMATION_ROWS_SHOWN = 4;

export type AutomationState = 'running' | 'paused' | 'error' | 'active';

export interface AutomationRow {
  readonly id: string;
  readonly name: string;
  readonly when: string;
  readonly status: string;
  readonly lastRunStatus: string | null;
  readonly description: string | null;
  readonly trigger: 'webhook' | 'schedule';
}

const textOf = (value: unknown): string => (typeof value === 'string' ? value : '');

/** The rows of the task list, switched-off ones left out. */
export function automationRows(tasks: readonly RecurringTask[]): AutomationRow[] {
  return tasks
    .filter((task) => task.status !== 'disabled')
    .map((task) => {
      const trigger = task.trigger_type === 'webhook' ? 'webhook' : 'schedule';
      const description = textOf(task.description).trim();
      return {
        id: task.id,
        name: textOf(task.name),
        when:
          trigger === 'webhook'
            ? 'Webhook'
            : textOf(task.schedule_human_readable) || textOf(task.schedule_cron) || 'No schedule yet',
        status: textOf(task.status),
        lastRunStatus: textOf(task.last_run_status) || null,
        description: description === '' ? null : description,
        trigger,
      };
    });
}

export function automationState(row: AutomationRow, running: Readonly<Record<string, unknown>>): AutomationState {
  if (Object.hasOwn(running, row.id) || row.lastRunStatus === 'running') return 'running';
  if (row.status === 'paused' || row.status === 'budget_paused') return 'paused';
  if (row.status === 'error') return 'error';
  return 'active';
}

export const BADGES: Readonly<Record<AutomationState, string | null>> = {
  running: 'Running',
  paused: 'Paused',
  error: 'Needs you',
  active: null,
};

// The first of these separators splits a family from the title.
const SEPARATOR = /—|–| - |:/;

/** The family and title of a name; without a family the trigger names the group. */
export function familyOf(name: string, trigger: 'webhook' | 'schedule'): { family: string; title: string } {
  const match = SEPARATOR.exec(name);
  if (match) {
    const family = name.slice(0, match.index).trim();
    const title = name.slice(match.index + match[0].length).trim();
    if (family !== '' && title !== '') return { family, title };
  }
  return { family: trigger === 'webhook' ? 'Webhook' : 'Scheduled', title: name.trim() };
}

export interface AutomationGroup {
  readonly family: string;
  readonly rows: readonly (AutomationRow & { readonly title: string })[];
}

/** The first rows, grouped by consecutive family, and how many more there are. */
export function automationGroups(rows: readonly AutomationRow[]): { groups: AutomationGroup[]; more: number } {
  const groups: { family: string; rows: (AutomationRow & { title: string })[] }[] = [];
  for (const row of rows.slice(0, AUTOMATION_ROWS_SHOWN)) {
    const { family, title } = familyOf(row.name, row.trigger);
    const last = groups.at(-1);
    if (last?.family === family) last.rows.push({ ...row, title });
    else groups.push({ family, rows: [{ ...row, title }] });
  }
  return { groups, more: Math.max(0, rows.length - AUTOMATION_ROWS_SHOWN) };
}
