import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { FIRST_GREETING } from '../src/handlers/onboarding';
import { openEventStream, type SseEvent, type SseStream } from './support/sse';
import { startTestStandin, type TestStandin } from './support/standin';

describe('the check-in survey, analytics consent and support tickets', () => {
  let t: TestStandin;
  beforeEach(async () => {
    t = await startTestStandin();
    await t.signIn();
  });
  afterEach(() => t.close());

  const failing = async (call: Promise<unknown>) => {
    try {
      await call;
    } catch (error) {
      return (error as { status?: number }).status;
    }
    throw new Error('the call was taken');
  };

  it('starts answered and seen, so neither card shows for the seeded account', async () => {
    expect(await t.api.feedback.checkinStatus()).toEqual({ answered: true, reward_credits: 500 });
    expect(await t.api.user.getAnalyticsConsent()).toMatchObject({ show_notice: false, notice_seen: true });
  });

  it('grants the reward once for an answer asked for through the control', async () => {
    await t.control('/user', { method: 'PATCH', body: { checkin_answered: false } });
    expect(await t.api.feedback.checkinStatus()).toMatchObject({ answered: false });
    expect(await t.api.feedback.submitCheckin({ rating: 4, message: 'More dark themes' })).toEqual({
      granted_credits: 500,
    });
    expect(await t.api.feedback.checkinStatus()).toMatchObject({ answered: true });
    expect(await t.api.feedback.submitCheckin({ rating: 5, message: '' })).toEqual({ granted_credits: 0 });
  });

  it.each([
    ['a rating of 0', { rating: 0, message: '' }],
    ['a rating of 2.5', { rating: 2.5, message: '' }],
    ['a message over 2000 characters', { rating: 3, message: 'x'.repeat(2001) }],
  ])('refuses a check-in with %s', async (_case, body) => {
    expect(await failing(t.api.feedback.submitCheckin(body))).toBe(400);
  });

  it('shows the notice again through the control and keeps a choice', async () => {
    await t.control('/user', { method: 'PATCH', body: { analytics_notice_shown: false } });
    expect(await t.api.user.getAnalyticsConsent()).toEqual({
      enabled: true,
      default_enabled: true,
      sale_share_opt_out: false,
      chosen: false,
      show_notice: true,
      notice_seen: false,
      allowed: true,
    });
    expect(await t.api.user.updateAnalyticsConsent({ enabled: false })).toMatchObject({
      enabled: false,
      chosen: true,
      show_notice: false,
      allowed: false,
    });
    expect(await t.api.user.updateAnalyticsConsent({ notice_seen: true })).toMatchObject({ enabled: false });
    expect(await failing(t.api.user.updateAnalyticsConsent({ enabled: 'no' }))).toBe(400);
    expect(await failing(t.api.user.updateAnalyticsConsent({ tracking: true }))).toBe(400);
  });

  it('takes a ticket with a category and both texts, and journals it', async () => {
    const ticket = { category: 'bug', subject: 'Calendar', body: 'It does not load' } as const;
    expect(await t.direct.support.submitTicket(ticket)).toMatchObject({ status: 'open' });
    const journal = (await t.control('/journal?operation=support.submitTicket')).body.entries;
    expect(journal).toHaveLength(1);
    expect(await failing(t.direct.support.submitTicket({ ...ticket, subject: '   ' }))).toBe(400);
    expect(await failing(t.direct.support.submitTicket({ ...ticket, category: 'urgent' as never }))).toBe(400);
  });
});

describe('the first-run setup', () => {
  let t: TestStandin;
  beforeEach(async () => {
    t = await startTestStandin();
    await t.signIn();
  });
  afterEach(() => t.close());

  it('marks the user onboarded and makes a goal per area from the answers', async () => {
    await t.control('/user', { method: 'PATCH', body: { onboarding_complete: false } });
    await t.api.onboarding.submitInterests({
      interests: ['business-ops'],
      goal: 'Inbox zero',
      goal_domains: ['business'],
      goals: [{ interest_id: 'business-ops', goal: 'Inbox zero' }],
    });
    expect((await t.api.user.getProfile<{ user: Record<string, unknown> }>()).user.onboarding_complete).toBe(true);
    const goals = (await t.api.goals.list()) as { title: string; source: string; setup_recs: unknown[] }[];
    expect(goals.filter((g) => g.source === 'onboarding').map((g) => [g.title, g.setup_recs.length])).toEqual([
      ['Inbox zero', 3],
    ]);
  });

  it('refuses answers whose goals are not a list', async () => {
    await expect(t.api.onboarding.submitInterests({ interests: [], goals: 'x' })).rejects.toMatchObject({
      status: 400,
    });
  });
});

describe('the first greeting', () => {
  let t: TestStandin;
  let stream: SseStream | undefined;
  beforeEach(async () => {
    t = await startTestStandin();
    await t.signIn();
  });
  afterEach(async () => {
    stream?.close();
    stream = undefined;
    await t.close();
  });

  /** The tenant stream's events up to and including the next reply's end. */
  async function untilReplyEnds(open: SseStream) {
    const seen: SseEvent[] = [];
    for (let next = await open.next(); next; next = await open.next()) {
      seen.push(next);
      if (next.event === 'message_end') return seen;
    }
    throw new Error('the stream ended');
  }

  it('streams the greeting as a reply from Olvy, and again after a reset from "silent"', async () => {
    await t.control('/onboarding/first-message', { method: 'PUT', body: { mode: 'silent' } });
    await t.control('/reset', { body: {} });
    await t.signIn();
    stream = await openEventStream(t.api.conversations.tenantStreamUrl());
    expect(await t.api.onboarding.triggerFirstMessage({ brief: 'world' })).toEqual({ ok: true });
    const events = (await untilReplyEnds(stream)).map((e) => ({ event: e.event, ...JSON.parse(e.data) }));
    const [start, ...rest] = events;
    const end = rest.at(-1);
    expect(start).toMatchObject({ event: 'message_start', helper_name: 'Olvy' });
    expect(end).toMatchObject({ event: 'message_end', helper_name: 'Olvy', full_text: FIRST_GREETING });
    expect(end.message_id).toBe(start.message_id);
    const deltas = rest.slice(0, -1);
    expect(deltas.every((d) => d.event === 'message_delta' && d.helper_name === 'Olvy')).toBe(true);
    expect(deltas.map((d) => d.delta).join('')).toBe(FIRST_GREETING);
    const [entry] = (await t.control('/journal?operation=onboarding.triggerFirstMessage')).body.entries;
    expect(entry).toMatchObject({ body: { brief: 'world' }, status: 200 });
  });

  it.each([
    ['silent', 200],
    ['fail', 500],
  ] as const)('answers as the control says: %s', async (mode, status) => {
    expect((await t.control('/onboarding/first-message', { method: 'PUT', body: { mode } })).status).toBe(200);
    const answer = await t.raw('/api/onboarding/first-message', {
      method: 'POST',
      headers: { Authorization: `Bearer ${t.session.jwt}`, 'Content-Type': 'application/json' },
      body: JSON.stringify({ brief: 'world' }),
    });
    expect(answer.status).toBe(status);
  });

  it('refuses an unknown mode', async () => {
    expect((await t.control('/onboarding/first-message', { method: 'PUT', body: { mode: 'loud' } })).status).toBe(400);
  });
});
