// @vitest-environment node
import { describe, expect, it } from 'vitest';
import type { RecurringTask } from '../../../lib/cloud/recurring-tasks';
import { automationsFocusPath, confirmsName, matchingTasks } from './search';

const companions = new Map([['c1', 'Juno']]);
const webhooks = new Map([['w1', 'Stripe events']]);
const tasks: RecurringTask[] = [
  { id: 'a', name: 'Morning brief', trigger_type: 'cron', schedule_human_readable: 'Daily at 9 AM' },
  { id: 'b', name: 'Orphan', trigger_type: 'cron', target_companion_id: 'gone', schedule_cron: '0 9 * * 1' },
  { id: 'c', name: 'Payments', trigger_type: 'webhook', trigger_webhook_id: 'w1', target_companion_id: 'c1' },
  { id: 'd', name: 'Webhook audit', trigger_type: 'cron', target_companion_id: 'c1' },
];

describe('the automations search', () => {
  it.each([
    ['', ['a', 'b', 'c', 'd']],
    ['   ', ['a', 'b', 'c', 'd']],
    ['olvy', ['a', 'b']],
    ['schedule', ['a', 'b', 'd']],
    ['webhook', ['c', 'd']],
    ['JUNO', ['c', 'd']],
    ['stripe', ['c']],
    ['daily', ['a']],
    ['0 9 * * 1', ['b']],
    ['nothing', []],
  ])('"%s" finds %j', (search, ids) => {
    expect(matchingTasks(tasks, search, companions, webhooks).map((t) => t.id)).toEqual(ids);
  });

  it.each([
    ['  my task ', 'My Task', true],
    ['MY TASK', 'My Task', true],
    ['my tas', 'My Task', false],
    ['', 'My Task', false],
  ])('"%s" confirms "%s": %s', (typed, name, ok) => {
    expect(confirmsName(typed, name)).toBe(ok);
  });

  it.each([
    [false, null, 'Automations — browsing automations'],
    [true, null, 'Automations — creating new automation'],
    [true, { id: 'a', name: 'Brief' }, 'Automations — editing automation: Brief'],
    [true, { id: 'a', name: '' }, 'Automations — editing automation: unnamed'],
  ])('open %s editing %o reads "%s"', (open, task, text) => {
    expect(automationsFocusPath(open, task)).toBe(text);
  });
});
