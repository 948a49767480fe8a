// Finding automations by what the user remembers of them.
import type { RecurringTask } from '../../../lib/cloud/recurring-tasks';

/** The texts a search looks in: name, companion, schedule, webhook, and the trigger's own word. */
export function searchTexts(
  task: RecurringTask,
  companions: ReadonlyMap<string, string>,
  webhooks: ReadonlyMap<string, string>,
): string[] {
  const companion = (task.target_companion_id && companions.get(task.target_companion_id)) || 'olvy';
  const webhook = task.trigger_webhook_id ? (webhooks.get(task.trigger_webhook_id) ?? '') : '';
  return [
    task.name ?? '',
    companion,
    task.schedule_human_readable || task.schedule_cron || '',
    webhook,
    task.trigger_type === 'webhook' ? 'webhook' : 'schedule',
  ].map((text) => text.toLowerCase());
}

export function matchingTasks(
  tasks: readonly RecurringTask[],
  search: string,
  companions: ReadonlyMap<string, string>,
  webhooks: ReadonlyMap<string, string>,
): RecurringTask[] {
  if (search.trim() === '') return [...tasks];
  const wanted = search.toLowerCase();
  return tasks.filter((task) => searchTexts(task, companions, webhooks).some((text) => text.includes(wanted)));
}

/** Whether a typed confirmation names the task: letter case and surrounding spaces aside. */
export const confirmsName = (typed: string, name: string) => typed.trim().toLowerCase() === name.trim().toLowerCase();

export function automationsFocusPath(editorOpen: boolean, task: RecurringTask | null): string {
  const place =
    task !== null
      ? `editing automation: ${task.name || 'unnamed'}`
      : editorOpen
        ? 'creating new automation'
        : 'browsing automations';
  return `Automations — ${place}`;
}
