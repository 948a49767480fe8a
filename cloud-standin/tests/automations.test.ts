// Automations: kept as sent, paused and resumed, run by hand after the run's
// time, removed; every change announced on the tenant stream.
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { RUN_NOW_MS } from '../src/handlers/automations';
import { openEventStream, type SseStream } from './support/sse';
import { startTestStandin, type TestStandin } from './support/standin';

describe('automations', () => {
  let t: TestStandin;
  let stream: SseStream | undefined;
  const slept: number[] = [];
  beforeEach(async () => {
    slept.length = 0;
    t = await startTestStandin({ sleep: async (ms) => void slept.push(ms) });
    await t.signIn();
    stream = await openEventStream(t.api.conversations.tenantStreamUrl());
  });
  afterEach(async () => {
    stream?.close();
    await t.close();
  });

  const announced = async () => {
    const next = await stream?.next();
    expect(next?.event).toBe('automations_changed');
    return JSON.parse(next?.data ?? '{}') as { action: string };
  };

  it('keeps every field sent, as active, and announces each change', async () => {
    expect(await t.api.recurringTasks.list()).toEqual([]);
    const sent = {
      name: 'Brief',
      prompt: 'Sum up',
      trigger_type: 'cron',
      target_agent_type: 'olvy',
      target_companion_id: null,
      timezone: 'America/New_York',
      schedule_cron: '0 9 * * 1',
      schedule_human_readable: 'Weekly on Mon at 9 AM',
      status: 'paused',
    };
    const task = (await t.api.recurringTasks.create(sent)) as { id: string };
    expect(task).toMatchObject({ ...sent, status: 'active', run_count: 0 });
    expect(await announced()).toMatchObject({ action: 'created', task_id: task.id });

    await t.api.recurringTasks.pause(task.id);
    expect(await t.api.recurringTasks.get(task.id)).toMatchObject({ status: 'paused' });
    expect(await announced()).toMatchObject({ action: 'paused' });
    await t.api.recurringTasks.resume(task.id);
    expect(await announced()).toMatchObject({ action: 'resumed' });
    await t.api.recurringTasks.update(task.id, { name: 'Brief 2', id: 'other' });
    expect(await t.api.recurringTasks.get(task.id)).toMatchObject({ id: task.id, name: 'Brief 2', status: 'active' });
    expect(await announced()).toMatchObject({ action: 'updated' });

    expect(await t.api.recurringTasks.runNow(task.id)).toMatchObject({ run_count: 1 });
    expect(slept).toEqual([RUN_NOW_MS]);
    expect(await announced()).toMatchObject({ action: 'ran' });

    await t.api.recurringTasks.remove(task.id);
    expect(await announced()).toMatchObject({ action: 'deleted' });
    expect(await t.api.recurringTasks.list()).toEqual([]);
    await expect(t.api.recurringTasks.pause(task.id)).rejects.toMatchObject({ status: 404 });
  });

  it('refuses a task without a name', async () => {
    await expect(t.api.recurringTasks.create({ prompt: 'x' })).rejects.toMatchObject({ status: 400 });
  });
});
