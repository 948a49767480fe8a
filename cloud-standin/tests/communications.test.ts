import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { startTestStandin, type TestStandin } from './support/standin';

interface AgentConfig {
  phone?: { name: string; persona: string; config: Record<string, unknown> };
  sms?: unknown;
  all_properties: unknown[];
  marketed_property_ids: string[];
}

describe('the agents on the phone and SMS channels', () => {
  let t: TestStandin;
  beforeEach(async () => {
    t = await startTestStandin();
  });
  afterEach(() => t.close());

  it('are the business tenant\'s "Leasing Line" on the phone and nothing for the personal tenant', async () => {
    await t.signIn();
    const personal = await t.direct.agentConfig.get<AgentConfig>();
    expect(personal.phone).toBeUndefined();
    expect(personal.sms).toBeUndefined();
    await t.signIn('grace@acme.test');
    const business = await t.direct.agentConfig.get<AgentConfig>();
    expect(business.phone).toMatchObject({
      name: 'Leasing Line',
      config: { emergency_transfer_number: '+16015550000' },
    });
    expect(business.phone?.persona).not.toBe('');
    expect(business.phone?.config.marketed_property_ids).toHaveLength(20);
    expect(business.all_properties).toHaveLength(20);
    expect(business.sms).toBeUndefined();
  });

  it('keep a partial change over the kept agent, per tenant, until a reset', async () => {
    await t.signIn('grace@acme.test');
    await t.direct.agentConfig.update('phone', { config: { phone_voice_id: 'voice-ava' } });
    await t.direct.agentConfig.update('phone', { name: 'Front Desk' });
    await t.direct.agentConfig.update('sms', { persona: 'Short texts.' });
    const changed = await t.direct.agentConfig.get<AgentConfig>();
    expect(changed.phone).toMatchObject({
      name: 'Front Desk',
      config: { emergency_transfer_number: '+16015550000', phone_voice_id: 'voice-ava' },
    });
    expect(changed.sms).toEqual({ persona: 'Short texts.', config: {} });
    await expect(t.direct.agentConfig.update('fax', { name: 'x' })).rejects.toMatchObject({ status: 404 });
    await t.signIn();
    expect((await t.direct.agentConfig.get<AgentConfig>()).phone).toBeUndefined();
    await t.control('/reset', { method: 'POST' });
    await t.signIn('grace@acme.test');
    expect((await t.direct.agentConfig.get<AgentConfig>()).phone?.name).toBe('Leasing Line');
  });

  it('are refused through the shared failure switch', async () => {
    await t.signIn();
    await t.control('/fail-next', { body: { method: 'GET', path: '/communications/agent-config' } });
    await expect(t.direct.agentConfig.get()).rejects.toMatchObject({ status: 500 });
    await expect(t.direct.agentConfig.get()).resolves.toBeDefined();
  });
});

describe('the settings the preferences and channels read', () => {
  let t: TestStandin;
  beforeEach(async () => {
    t = await startTestStandin();
    await t.signIn();
  });
  afterEach(() => t.close());

  it('answer the worker caps and keep notification and style changes key by key', async () => {
    expect(await t.api.workers.caps()).toEqual({ max_per_job: 3, job_credit_cap: 200 });
    expect(await t.api.user.getNotifications()).toEqual({
      in_app_enabled: true,
      push_enabled: true,
      portal_activity: true,
      usage_warnings: true,
      email_digest: 'weekly',
    });
    await t.api.user.updateNotifications({ email_digest: 'none' });
    expect(await t.api.user.getNotifications()).toMatchObject({ in_app_enabled: true, email_digest: 'none' });
    const style = { verbosity: 'balanced', tone: 'formal', proactivity: 'balanced' };
    await t.api.user.updatePreferences({ communication_style: style });
    expect(await t.api.user.getPreferences()).toMatchObject({ voice_mode: 'push_to_talk', communication_style: style });
  });

  it('refuse a notification change through the shared failure switch and keep the value', async () => {
    await t.control('/fail-next', { body: { operation: 'user.updateNotifications', detail: 'Nope.' } });
    await expect(t.api.user.updateNotifications({ in_app_enabled: false })).rejects.toMatchObject({ status: 500 });
    expect(await t.api.user.getNotifications()).toMatchObject({ in_app_enabled: true });
  });

  it('hold a notification change as long as the control interface says, until a reset', async () => {
    const slept: number[] = [];
    const held = await startTestStandin({ sleep: async (ms) => void slept.push(ms) });
    try {
      await held.signIn();
      await held.api.user.updateNotifications({ push_enabled: false });
      expect((await held.control('/user/notifications-delay', { method: 'PUT', body: { delay_ms: 800 } })).status).toBe(
        200,
      );
      expect(await held.api.user.updateNotifications({ push_enabled: true })).toMatchObject({ push_enabled: true });
      expect(slept).toEqual([800]);
      expect((await held.control('/user/notifications-delay', { method: 'PUT', body: { delay_ms: -1 } })).status).toBe(
        400,
      );
      await held.control('/reset', { method: 'POST' });
      await held.signIn();
      await held.api.user.updateNotifications({ push_enabled: false });
      expect(slept).toEqual([800]);
    } finally {
      await held.close();
    }
  });
});
