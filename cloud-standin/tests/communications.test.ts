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

interface CallLine {
  id: string;
  contact_name?: string;
  from_number: string;
  direction: string;
  duration_seconds: number;
  status: string;
  is_test: boolean;
  has_recording: boolean;
  transcript?: string;
  call_analysis?: { caller_type?: string; sentiment?: string; property_mentioned?: string; action_items?: string[] };
}

describe('the phone line and the SMS agent test', () => {
  let t: TestStandin;
  const slept: number[] = [];
  beforeEach(async () => {
    slept.length = 0;
    t = await startTestStandin({ sleep: async (ms) => void slept.push(ms) });
  });
  afterEach(() => t.close());

  it('gives no voice token, so no voice client can start against a provider', async () => {
    await t.signIn('grace@acme.test');
    expect(await t.direct.communications.voiceToken()).toEqual({});
  });

  it('lists the business calls, honours the limit, and has none for the personal tenant', async () => {
    await t.signIn('grace@acme.test');
    const { calls } = await t.direct.communications.calls<{ calls: CallLine[] }>();
    const elm = calls.find((c) => c.contact_name === 'Elm Prospect');
    expect(elm).toMatchObject({
      from_number: '+16015551234',
      direction: 'inbound',
      duration_seconds: 125,
      status: 'completed',
      has_recording: true,
      call_analysis: { caller_type: 'prospect', sentiment: 'positive', property_mentioned: '12 Elm St' },
    });
    expect(elm?.call_analysis?.action_items).toHaveLength(2);
    expect(elm?.transcript).toMatch(/^CALLER: /m);
    expect(elm?.transcript).toMatch(/^AGENT: {3}\S/m);
    expect(calls.find((c) => c.from_number === '+13125550555')).toMatchObject({
      direction: 'outbound',
      duration_seconds: 0,
      status: 'no-answer',
    });
    expect(calls.find((c) => c.from_number === '+13125550555')?.contact_name).toBeUndefined();
    expect(calls.find((c) => c.is_test)?.call_analysis?.action_items).toHaveLength(1);
    const first = await t.direct.communications.calls<{ calls: CallLine[] }>(1);
    expect(first.calls.map((c) => c.id)).toEqual([calls[0]?.id]);
    await t.signIn();
    expect(await t.direct.communications.calls()).toEqual({ calls: [] });
  });

  it('points a recording at a short audio file outside /api, and has none for a call without one', async () => {
    await t.signIn('grace@acme.test');
    const { calls } = await t.direct.communications.calls<{ calls: CallLine[] }>();
    const elm = calls.find((c) => c.has_recording);
    const { url } = await t.direct.communications.recording<{ url: string }>(elm?.id ?? '');
    expect(new URL(url).pathname).not.toMatch(/^\/api\//);
    const audio = await fetch(url);
    expect(audio.headers.get('content-type')).toBe('audio/wav');
    const bytes = Buffer.from(await audio.arrayBuffer());
    expect(bytes.subarray(0, 4).toString('ascii')).toBe('RIFF');
    const silent = calls.find((c) => !c.has_recording);
    await expect(t.direct.communications.recording(silent?.id ?? '')).rejects.toMatchObject({ status: 404 });
  });

  it('lists the business SMS threads with their unread counts', async () => {
    await t.signIn('grace@acme.test');
    const { threads } = await t.direct.communications.smsThreads<{
      threads: { contact_name: string; contact_phone: string; ai_enabled: boolean; unread_count: number }[];
    }>();
    expect(threads.map((th) => [th.contact_name, th.contact_phone, th.ai_enabled, th.unread_count])).toEqual([
      ['Elm Prospect', '+16015551234', true, 2],
      ['Oak Tenant', '+13125550555', false, 1],
      ['Vendor Desk', '+15125550100', false, 0],
    ]);
  });

  it('answers a test message after 300 ms with what the agent got, and refuses a blank one', async () => {
    await t.signIn('grace@acme.test');
    expect(await t.direct.communications.smsTest('Is it free?')).toEqual({
      response: 'Thanks — the agent got: Is it free?',
    });
    expect(slept).toEqual([300]);
    await expect(t.direct.communications.smsTest('  ')).rejects.toMatchObject({ status: 400 });
    await expect(t.direct.communications.clearSmsTest()).resolves.toBeDefined();
  });
});

describe('the SMS threads', () => {
  let t: TestStandin;
  const slept: number[] = [];
  type Thread = { id: string; contact_name?: string; contact_phone: string; ai_enabled: boolean };
  type Message = { body: string; direction: string; media_urls: string[] };
  const threads = async () => (await t.direct.communications.smsThreads<{ threads: Thread[] }>()).threads;
  const messages = async (id: string) =>
    (await t.direct.communications.smsMessages<{ messages: Message[] }>(id)).messages;
  beforeEach(async () => {
    slept.length = 0;
    t = await startTestStandin({ sleep: async (ms) => void slept.push(ms) });
    await t.signIn('grace@acme.test');
  });
  afterEach(() => t.close());

  it('hold the business conversation with Elm Prospect, pictures included, and refuse an unknown thread', async () => {
    const elm = (await threads()).find((th) => th.contact_name === 'Elm Prospect');
    expect((await messages(elm?.id ?? '')).map((m) => [m.direction, m.body, m.media_urls])).toEqual([
      ['inbound', 'Is 12 Elm St still available?', []],
      ['outbound', 'Yes — want to see it Friday?', []],
      ['inbound', '(media)', ['https://images.example.com/12-elm-front.jpg']],
      ['inbound', 'See attached', ['javascript:alert(1)']],
    ]);
    await expect(t.direct.communications.smsMessages('thread-none')).rejects.toMatchObject({ status: 404 });
  });

  it('send after 500 ms into a thread, and a first message to a new number makes its thread', async () => {
    await t.direct.communications.smsSend({ thread_id: 'thread-oak', body: 'On my way.' });
    expect(slept).toEqual([500]);
    expect((await messages('thread-oak')).at(-1)).toMatchObject({ direction: 'outbound', body: 'On my way.' });
    await t.direct.communications.smsSend({
      thread_id: 'thread-oak',
      body: '',
      media_url: 'https://media.example.com/a.jpg',
    });
    expect((await messages('thread-oak')).at(-1)).toMatchObject({
      body: '(media)',
      media_urls: ['https://media.example.com/a.jpg'],
    });
    await t.direct.communications.smsSendNew({
      to_number: '+1 (415) 555-0199',
      body: 'Hello!',
      contact_name: 'Bay Buyer',
    });
    const made = (await threads()).find((th) => th.contact_name === 'Bay Buyer');
    expect(made?.contact_phone).toBe('+1 (415) 555-0199');
    expect((await messages(made?.id ?? '')).map((m) => m.body)).toEqual(['Hello!']);
    await expect(
      t.direct.communications.smsSendNew({ to_number: 'x', body: 'Hi', contact_name: '' }),
    ).rejects.toMatchObject({
      status: 400,
    });
  });

  it('keep the AI switch, take only pictures, and fail a send through the shared failure switch', async () => {
    await t.direct.communications.smsSetAi('thread-elm', false);
    expect((await threads()).find((th) => th.id === 'thread-elm')?.ai_enabled).toBe(false);
    const picture = new File([new Uint8Array([137, 80, 78, 71])], 'front.png', { type: 'image/png' });
    const { url } = (await t.direct.communications.uploadSmsMedia(picture)) as { url: string };
    expect(url).toMatch(/^https:\/\/.+\.png$/);
    const text = new File(['hi'], 'note.txt', { type: 'text/plain' });
    await expect(t.direct.communications.uploadSmsMedia(text)).rejects.toMatchObject({ status: 400 });
    await t.control('/fail-next', { body: { operation: 'communications.smsSend' } });
    await expect(t.direct.communications.smsSend({ thread_id: 'thread-elm', body: 'x' })).rejects.toMatchObject({
      status: 500,
    });
    expect((await messages('thread-elm')).map((m) => m.body)).not.toContain('x');
  });
});
