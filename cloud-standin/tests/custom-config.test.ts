import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { startTestStandin, type TestStandin } from './support/standin';

const pax = '9b2e7d14-6a3f-4e88-b5c2-1d9f0e3a7c02';
const defaults = {
  model_preset: 'system',
  rules: [],
  integrations: { mode: 'all', enabled: [] },
  governance: { always_ask: false, daily_task_budget_credits: null },
};

describe("a companion's custom settings", () => {
  let t: TestStandin;
  beforeEach(async () => {
    t = await startTestStandin();
    await t.signIn();
  });
  afterEach(() => t.close());

  it('answers the defaults until changed, then merges each change field by field', async () => {
    expect(await t.api.helpers.getCustomConfig(pax)).toEqual(defaults);
    await t.api.helpers.updateCustomConfig(pax, { model_preset: 'deep' });
    const answer = await t.api.helpers.updateCustomConfig(pax, {
      rules: ['Be brief.'],
      governance: { always_ask: true, daily_task_budget_credits: 40 },
    });
    const expected = {
      ...defaults,
      model_preset: 'deep',
      rules: ['Be brief.'],
      governance: { always_ask: true, daily_task_budget_credits: 40 },
    };
    expect(answer).toEqual(expected);
    expect(await t.api.helpers.getCustomConfig(pax)).toEqual(expected);
  });

  it('accepts the limits exactly: twenty rules of 280 characters and no budget', async () => {
    const rules = Array.from({ length: 20 }, () => 'x'.repeat(280));
    const answer = await t.api.helpers.updateCustomConfig(pax, {
      rules,
      governance: { always_ask: false, daily_task_budget_credits: null },
    });
    expect(answer).toMatchObject({ rules, governance: { daily_task_budget_credits: null } });
  });

  it.each([
    ['twenty-one rules', { rules: Array.from({ length: 21 }, (_, i) => `rule ${i}`) }],
    ['a rule of 281 characters', { rules: ['x'.repeat(281)] }],
    ['a rule that is not text', { rules: [3] }],
    ['a budget of 0', { governance: { always_ask: false, daily_task_budget_credits: 0 } }],
    ['a fractional budget', { governance: { always_ask: false, daily_task_budget_credits: 2.5 } }],
    ['a budget as text', { governance: { always_ask: false, daily_task_budget_credits: '5' } }],
    ['an unknown preset', { model_preset: 'huge' }],
    ['an unknown integrations mode', { integrations: { mode: 'some', enabled: [] } }],
  ])('refuses %s with 422 and stores nothing', async (_label, change) => {
    await t.api.helpers.updateCustomConfig(pax, { model_preset: 'fast' });
    await expect(t.api.helpers.updateCustomConfig(pax, { model_preset: 'deep', ...change })).rejects.toMatchObject({
      status: 422,
    });
    expect(await t.api.helpers.getCustomConfig(pax)).toEqual({ ...defaults, model_preset: 'fast' });
  });

  it('knows only team members', async () => {
    await expect(t.api.helpers.getCustomConfig('nobody')).rejects.toMatchObject({ status: 404 });
    await expect(t.api.helpers.updateCustomConfig('nobody', { rules: [] })).rejects.toMatchObject({ status: 404 });
  });
});
