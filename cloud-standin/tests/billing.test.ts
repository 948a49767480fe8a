// The credit wallet, ledger, finished work, card set-up and automatic top-ups of a tenant.
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { startTestStandin, type TestStandin } from './support/standin';

const DAY_MS = 86_400_000;

describe('billing', () => {
  let t: TestStandin;
  let now = Date.parse('2026-03-10T12:00:00Z');
  beforeEach(async () => {
    now = Date.parse('2026-03-10T12:00:00Z');
    t = await startTestStandin({ now: () => now });
    await t.signIn();
  });
  afterEach(async () => {
    await t.close();
  });

  type Ledger = { drains: { created_at: string; millicredits: number; refunded_at: string | null }[] };

  it('seeds the personal wallet, the newest finished work first, and the top-up settings', async () => {
    expect(await t.direct.credits.wallet()).toMatchObject({
      total_credits: 880,
      live_burn_24h_credits: 120,
      buckets: {
        plan: { remaining_credits: 380, granted_credits: 500 },
        purchased: { remaining_credits: 500, granted_credits: 500 },
        earned: { remaining_credits: 0, granted_credits: 0 },
      },
      overdrawn_credits: 0,
      deficit_credits: 0,
      forfeited_credits: 0,
      reserved_credits: 0,
    });
    const costs = (await t.api.billing.getCosts(8)) as { balance_credits: number; reports: unknown[] };
    expect(costs).toMatchObject({ balance_credits: 880, granted_credits: 1000 });
    expect(costs.reports).toHaveLength(4);
    expect(costs.reports[0]).toMatchObject({
      what_was_asked: 'Summarise the quarterly numbers',
      helper_name: 'Juno',
      cost_credits: 12.345,
      time_saved_seconds: 3660,
    });
    expect(costs.reports).toContainEqual(expect.objectContaining({ cost_credits: null, time_saved_seconds: null }));
    expect(((await t.api.billing.getCosts(1)) as { reports: unknown[] }).reports).toEqual([costs.reports[0]]);
    expect(await t.direct.credits.autoRecharge()).toEqual({
      enabled: false,
      threshold_credits: 500,
      target_credits: 2000,
      monthly_cap_cents: 10_000,
      defaults: { threshold_credits: 500, target_credits: 2000, monthly_cap_cents: 10_000 },
      cents_per_credit: 1,
      month_spend_cents: 0,
    });
    await t.signIn('grace@acme.test');
    expect(await t.direct.credits.wallet()).toMatchObject({ total_credits: 0 });
  });

  it('dates the ledger from the last reset', async () => {
    const at = (msBefore: number) => new Date(now - msBefore).toISOString();
    const first = (await t.direct.credits.ledger(500)) as Ledger;
    expect(first.drains).toEqual([
      { created_at: at(0), millicredits: 1500, refunded_at: null },
      { created_at: at(0), millicredits: 2000, refunded_at: at(0) },
      { created_at: at(3 * DAY_MS), millicredits: 4000, refunded_at: null },
      { created_at: at(15 * DAY_MS), millicredits: 9000, refunded_at: null },
    ]);
    now += 5 * DAY_MS;
    await t.signIn();
    // Still dated from the start until the reset.
    expect(((await t.direct.credits.ledger(500)) as Ledger).drains[0]?.created_at).toBe(first.drains[0]?.created_at);
    await t.control('/reset', { body: {} });
    await t.signIn();
    expect(((await t.direct.credits.ledger(500)) as Ledger).drains.map((d) => d.created_at)).toEqual([
      at(0),
      at(0),
      at(3 * DAY_MS),
      at(15 * DAY_MS),
    ]);
  });

  it('merges the known fields of a settings change and answers the whole record', async () => {
    const answer = await t.direct.credits.updateAutoRecharge({ enabled: true, target_credits: 2500, colour: 'red' });
    expect(answer).toMatchObject({
      enabled: true,
      threshold_credits: 500,
      target_credits: 2500,
      monthly_cap_cents: 10_000,
    });
    expect(answer).not.toHaveProperty('colour');
    await expect(t.direct.credits.updateAutoRecharge({ target_credits: 400 })).rejects.toMatchObject({ status: 400 });
    await expect(t.direct.credits.updateAutoRecharge({ enabled: 'yes' })).rejects.toMatchObject({ status: 400 });
    expect(await t.direct.credits.autoRecharge()).toMatchObject({ enabled: true, target_credits: 2500 });
  });

  it('refuses a billing call through the shared failure switch, with a status or by dropping the connection', async () => {
    await t.control('/fail-next', { body: { operation: 'credits.wallet' } });
    await expect(t.direct.credits.wallet()).rejects.toMatchObject({ status: 500 });
    await expect(t.direct.credits.wallet()).resolves.toMatchObject({ total_credits: 880 });
    await t.control('/fail-next', { body: { method: 'GET', path: '/billing/wallet', status: 'none' } });
    await expect(t.direct.credits.wallet()).rejects.toThrow();
    await expect(t.direct.credits.wallet()).resolves.toMatchObject({ total_credits: 880 });
  });

  it('replaces records through the control interface, and reset brings the seed back', async () => {
    const replaced = await t.control('/billing', {
      method: 'PATCH',
      body: { wallet: { total_credits: 5, deficit_credits: 12.5 }, auto_recharge: { enabled: true } },
    });
    expect(replaced.status).toBe(200);
    expect(await t.direct.credits.wallet()).toEqual({ total_credits: 5, deficit_credits: 12.5 });
    expect(await t.direct.credits.autoRecharge()).toEqual({ enabled: true });
    expect((await t.control('/billing', { method: 'PATCH', body: { purse: {} } })).status).toBe(400);
    await t.control('/reset', { body: {} });
    await t.signIn();
    expect(await t.direct.credits.wallet()).toMatchObject({ total_credits: 880 });
  });

  it('hands out a fresh set-up secret that the journal masks, and the stand-in payment library collects a card with it', async () => {
    const first = (await t.direct.credits.setupIntent()) as { client_secret: string; publishable_key: string };
    const second = (await t.direct.credits.setupIntent()) as { client_secret: string };
    expect(first.client_secret).not.toBe(second.client_secret);
    expect(first.publishable_key).toMatch(/^pk_test_/);

    const confirm = (secret: string) =>
      t.raw('/payments/confirm-setup', {
        method: 'POST',
        headers: { 'Content-Type': 'application/json', Origin: 'olvy://localhost' },
        body: JSON.stringify({ client_secret: secret }),
      });
    const collected = await confirm(first.client_secret);
    expect(collected.headers.get('access-control-allow-origin')).toBe('olvy://localhost');
    expect(await collected.json()).toEqual({ payment_method: 'pm_1' });
    expect((await confirm('seti_unknown')).status).toBe(400);

    await t.control('/payments', {
      method: 'PUT',
      body: { element: 'loaderror', confirm: 'error', message: 'Declined.' },
    });
    expect(await (await t.raw('/payments/element')).json()).toEqual({ state: 'loaderror' });
    expect(await (await confirm(second.client_secret)).json()).toEqual({ error: { message: 'Declined.' } });
    await t.control('/payments', { method: 'PUT', body: { confirm: 'no_id' } });
    expect(await (await confirm(second.client_secret)).json()).toEqual({});
    expect((await t.control('/payments', { method: 'PUT', body: { confirm: 'maybe' } })).status).toBe(400);

    const journal = JSON.stringify((await t.control('/journal')).body);
    expect(journal).not.toContain(first.client_secret);
    expect(journal).not.toContain(second.client_secret);
    expect(journal).toContain('[redacted]');

    await t.control('/reset', { body: {} });
    await t.signIn();
    expect(await (await t.raw('/payments/element')).json()).toEqual({ state: 'ready' });
    const again = (await t.direct.credits.setupIntent()) as { client_secret: string };
    expect(await (await confirm(again.client_secret)).json()).toEqual({ payment_method: 'pm_1' });
  });
});
