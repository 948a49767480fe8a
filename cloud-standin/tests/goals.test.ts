// Goals: made, suggested for a moment later with a push, updated with stamps,
// asked again, removed; added by the control interface; refused by the switch.
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { SUGGESTIONS_MS } from '../src/handlers/goals';
import { openEventStream, type SseStream } from './support/sse';
import { startTestStandin, type TestStandin } from './support/standin';

interface Goal {
  id: string;
  title: string;
  progress: number;
  suggestions: { task: string; why?: string; started_at?: string }[];
  suggestions_at: string | null;
  setup_recs: { kind: string; label: string; done_at?: string }[];
}

describe('goals', () => {
  let t: TestStandin;
  let stream: SseStream | undefined;
  const slept: number[] = [];
  let wake: () => void = () => undefined;
  beforeEach(async () => {
    slept.length = 0;
    // The suggestions wait until the test lets them through.
    t = await startTestStandin({
      sleep: (ms) => {
        slept.push(ms);
        return new Promise<void>((resolve) => (wake = resolve));
      },
    });
    await t.signIn();
    stream = await openEventStream(t.api.conversations.tenantStreamUrl());
  });
  afterEach(async () => {
    stream?.close();
    await t.close();
  });

  const pushed = async () => {
    const next = await stream?.next();
    expect(next?.event).toBe('goals_changed');
    return JSON.parse(next?.data ?? '{}') as { goal_id: string };
  };

  it('answers the whole new goal, then suggests two first steps and announces it', async () => {
    const goal = (await t.api.goals.create('  ship the app ')) as Goal;
    expect(goal).toMatchObject({
      title: 'ship the app',
      progress: 0,
      source: 'manual',
      suggestions: [],
      suggestions_at: null,
      setup_recs: [],
      setup_recs_at: null,
    });
    expect(slept).toEqual([SUGGESTIONS_MS]);
    wake();
    expect(await pushed()).toEqual({ goal_id: goal.id });
    const [listed] = (await t.api.goals.list()) as Goal[];
    expect(listed?.suggestions).toEqual([
      { task: 'Write down the first milestone', why: 'A small first step keeps it moving.' },
      { task: 'List what is in the way' },
    ]);
    expect(listed?.suggestions_at).toEqual(expect.any(String));
  });

  it('keeps progress and stamps started suggestions and done set-up steps', async () => {
    const added = await t.control('/goals', {
      body: { title: 'Run my inbox', source: 'onboarding', setup_recs: [{ kind: 'machine', label: 'This computer' }] },
    });
    expect(added.status).toBe(201);
    const id = (added.body as Goal).id;
    expect(await pushed()).toEqual({ goal_id: id });

    const moved = (await t.api.goals.update(id, { progress: 104.6 })) as Goal;
    expect(moved.progress).toBe(100);
    const done = (await t.api.goals.update(id, { start_rec: 0 })) as Goal;
    expect(done.setup_recs[0]?.done_at).toEqual(expect.any(String));
    await expect(t.api.goals.update(id, { start_suggestion: 0 })).rejects.toMatchObject({ status: 400 });

    const again = (await t.api.goals.suggestAgain(id)) as Goal;
    expect(again.suggestions).toHaveLength(2);
    const started = (await t.api.goals.update(id, { start_suggestion: 1 })) as Goal;
    expect(started.suggestions[1]?.started_at).toEqual(expect.any(String));
    expect(started.suggestions[0]?.started_at).toBeUndefined();
    const second = (await t.api.goals.suggestAgain(id)) as Goal;
    expect(second.suggestions[0]?.task).not.toBe(again.suggestions[0]?.task);

    await t.api.goals.remove(id);
    await expect(t.api.goals.remove(id)).rejects.toMatchObject({ status: 404 });
    await expect(t.api.goals.update('nope', { progress: 5 })).rejects.toMatchObject({ status: 404 });
  });

  it('makes onboarding goals in the same shape, with set-up steps a step at a time', async () => {
    await t.api.onboarding.submitInterests({
      interests: ['work', 'home'],
      goals: [
        { interest_id: 'work', goal: 'ship the app' },
        { interest_id: 'home', goal: '   ' },
      ],
    });
    const goals = (await t.api.goals.list()) as (Goal & Record<string, unknown>)[];
    expect(goals).toHaveLength(1);
    const [goal] = goals;
    expect(goal).toMatchObject({ title: 'ship the app', source: 'onboarding', progress: 0, suggestions: [] });
    expect(goal).not.toHaveProperty('setup_steps');
    expect(goal?.setup_recs_at).toEqual(expect.any(String));
    expect(goal?.setup_recs.map((rec) => rec.kind)).toEqual(['composio', 'machine', 'files']);
    expect(goal?.setup_recs.every((rec) => !('done' in rec) && rec.done_at === undefined)).toBe(true);
    expect(await pushed()).toEqual({ goal_id: goal?.id });
    const done = (await t.api.goals.update(goal?.id ?? '', { start_rec: 1 })) as Goal;
    expect(done.setup_recs.map((rec) => rec.done_at !== undefined)).toEqual([false, true, false]);
  });

  it('refuses a create through the shared failure switch and makes nothing', async () => {
    await t.control('/fail-next', { body: { operation: 'goals.create', status: 503 } });
    await expect(t.api.goals.create('x')).rejects.toMatchObject({ status: 503 });
    expect(await t.api.goals.list()).toEqual([]);
    expect(slept).toEqual([]);
  });

  it('turns away control goals without a title or with lists that are not lists of objects', async () => {
    expect((await t.control('/goals', { body: { title: ' ' } })).status).toBe(400);
    expect((await t.control('/goals', { body: { title: 'x', suggestions: ['a'] } })).status).toBe(400);
  });
});
