import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { startTestStandin, type TestStandin } from './support/standin';

interface Checklist {
  items: { id: string; title: string; completed_at: string | null }[];
  collapsed: boolean;
  dismissed_at: string | null;
}

describe('the getting-started checklist', () => {
  let t: TestStandin;
  beforeEach(async () => {
    t = await startTestStandin();
    await t.signIn();
  });
  afterEach(() => t.close());

  const list = () => t.direct.onboardingChecklist.get() as Promise<Checklist>;

  it('starts put away for an onboarded account, with the four items open; completes, collapses, dismisses and resets', async () => {
    const first = await list();
    expect(first.dismissed_at).toEqual(expect.any(String));
    expect(first.items.map((item) => [item.id, item.title, item.completed_at])).toEqual([
      ['tour', 'Take the tour', null],
      ['connect', 'Connect your platforms and tools', null],
      ['first_automation', 'Put something on autopilot', null],
      ['first_task', 'Watch Olvy work', null],
    ]);
    expect(first.collapsed).toBe(false);
    expect(await t.direct.onboardingChecklist.reset()).toMatchObject({ dismissed_at: null });

    const done = (await t.direct.onboardingChecklist.complete('tour')) as Checklist;
    expect(done.items[0]!.completed_at).toEqual(expect.any(String));
    expect(await t.direct.onboardingChecklist.collapse(true)).toMatchObject({ collapsed: true });
    expect((await t.direct.onboardingChecklist.dismiss()) as Checklist).toMatchObject({
      dismissed_at: expect.any(String),
    });
    const reset = (await t.direct.onboardingChecklist.reset()) as Checklist;
    expect(reset).toMatchObject({ collapsed: false, dismissed_at: null });
    expect(reset.items[0]!.completed_at).toEqual(done.items[0]!.completed_at);
  });

  it('refuses an unknown item and a collapse that is not a boolean', async () => {
    await expect(t.direct.onboardingChecklist.complete('nope')).rejects.toMatchObject({ status: 404 });
    await expect(
      t
        .raw('/api/onboarding/checklist/collapse', {
          method: 'POST',
          headers: { Authorization: `Bearer ${t.session.jwt}`, 'Content-Type': 'application/json' },
          body: JSON.stringify({ collapsed: 'yes' }),
        })
        .then((answer) => answer.status),
    ).resolves.toBe(400);
  });

  it('starts open for a new account', async () => {
    const other = await t.api.auth.signup<{ jwt?: string }>({
      email: 'bea@elsewhere.test',
      password: 'a-long-password',
    });
    await t.control('/user', { method: 'PATCH', body: { email: 'bea@elsewhere.test', email_verified: true } });
    t.session.jwt = other.jwt ?? null;
    expect(await list()).toMatchObject({ collapsed: false, dismissed_at: null });
  });

  it('changes the record as another device would through the control', async () => {
    const changed = await t.control('/onboarding/checklist', {
      method: 'PATCH',
      body: { dismissed_at: '2026-01-01T00:00:00Z' },
    });
    expect(changed.status).toBe(200);
    expect(await list()).toMatchObject({ dismissed_at: '2026-01-01T00:00:00Z' });
  });

  it('answers a started first task with its prompt marked as the first task', async () => {
    const { suggestions } = (await t.direct.onboardingChecklist.firstTaskSuggestions()) as {
      suggestions: { id: string; title: string }[];
    };
    expect(suggestions.map((s) => s.id)).toEqual(['s1', 's2', 's3']);
    expect(await t.direct.onboardingChecklist.startFirstTask('s1')).toEqual({
      prompt: "First task: Go through this week's inbox and sort what needs me.",
    });
  });
});
