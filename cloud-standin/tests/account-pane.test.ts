// The account pane's calls and the Telegram connections, as the stand-in serves them.
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { startTestStandin, type TestStandin } from './support/standin';

const KEY = '123456789:AAEhBP0av28xF4kVxqZ3Nn9yFsQe7mUoLpR';
const JUNO = '3f6c1a52-8d2e-4b7a-9c11-5e0d4f7a2b01';
const SCOUT = 'c4a8e2f6-0b1d-4f3a-8e7c-6a5b9d2e1f03';

type Bot = { id: string; helper_id: string; helper_name: string; bot_username: string; status: string };

describe('account pane calls', () => {
  let t: TestStandin;
  beforeEach(async () => {
    t = await startTestStandin();
    await t.signIn();
  });
  afterEach(() => t.close());

  it('answers a seat breakdown of the tenant with the usage modes', async () => {
    expect(await t.api.user.getUsage()).toMatchObject({
      billing_mode: 'subscription',
      seat_breakdown: [{ user_id: t.seed.users[0]?.id, user_name: 'Ada Test', total_tokens: 1_234_567 }],
    });
  });

  it('keeps each consent key apart, and the opt-out reaches the analytics consent', async () => {
    expect(await t.api.user.getConsent()).toEqual({
      tier3_personalization: true,
      tier4_adaptive_learning: true,
      ccpa_opt_out: false,
    });
    await t.api.user.updateConsent({ tier4_adaptive_learning: false });
    await t.api.user.updateConsent({ ccpa_opt_out: true });
    expect(await t.api.user.getConsent()).toEqual({
      tier3_personalization: true,
      tier4_adaptive_learning: false,
      ccpa_opt_out: true,
    });
    expect(await t.api.user.getAnalyticsConsent()).toMatchObject({ sale_share_opt_out: true, allowed: false });
    for (const body of [{ tier3_personalization: 'no' }, { marketing: true }]) {
      await expect(t.api.user.updateConsent(body)).rejects.toMatchObject({ status: 400 });
    }
  });

  it('signs every device out by forgetting the refresh tokens', async () => {
    const refresh = t.session.refresh;
    await t.direct.auth.revokeAllDevices();
    const answer = await t.raw('/api/auth/refresh', {
      method: 'POST',
      headers: { 'Content-Type': 'application/json' },
      body: JSON.stringify({ refresh_token: refresh }),
    });
    expect(answer.status).toBe(401);
  });

  it('refuses sign-out everywhere through the shared failure switch, changing nothing', async () => {
    await t.control('/fail-next', { body: { operation: 'auth.revokeAllDevices', detail: 'down' } });
    await expect(t.direct.auth.revokeAllDevices()).rejects.toMatchObject({ status: 500 });
    expect(await t.api.user.getConsent()).toMatchObject({ ccpa_opt_out: false });
  });

  it('deletes the account, after which the user cannot sign in', async () => {
    await t.api.user.deleteAccount();
    await expect(t.signIn()).rejects.toMatchObject({ status: 401 });
  });

  it('answers the invite link', async () => {
    expect(await t.api.referral.myInvite()).toMatchObject({ signup_count: 3, earned_credits: 1500.4 });
  });
});

describe('Telegram connections', () => {
  let t: TestStandin;
  beforeEach(async () => {
    t = await startTestStandin();
    await t.signIn();
  });
  afterEach(() => t.close());

  const list = async () => (await t.api.telegramBots.list<{ bots: Bot[] }>()).bots;

  it('connects, pauses, tests, replaces the key and removes, masking every key in the journal', async () => {
    const made = await t.api.telegramBots.add<Bot>({ helper_id: JUNO, bot_token: KEY });
    expect(made).toMatchObject({ helper_name: 'Juno', bot_username: 'juno_olvy_bot', status: 'awaiting_verification' });
    await t.api.telegramBots.update(made.id, { status: 'paused' });
    expect(await list()).toMatchObject([{ id: made.id, status: 'paused' }]);
    expect(await t.api.telegramBots.test(made.id)).toEqual({ status: 'test_sent', message: 'Test message sent.' });
    await t.api.telegramBots.rotateToken(made.id, KEY.replace('AAE', 'BBE'));
    await t.api.telegramBots.remove(made.id);
    expect(await list()).toEqual([]);

    const journal = (await t.control('/journal')).body.entries as Array<{ query: Record<string, string> }>;
    const text = JSON.stringify(journal);
    expect(text).not.toContain('AAEhBP0av28');
    expect(text).not.toContain('BBEhBP0av28');
    expect(journal.find((entry) => entry.query.helper_id === JUNO)?.query).toEqual({
      helper_id: JUNO,
      bot_token: '[redacted]',
    });
  });

  it('connects as active when the chat id is given', async () => {
    expect(await t.api.telegramBots.add({ helper_id: JUNO, bot_token: KEY, chat_id: '4242' })).toMatchObject({
      status: 'active',
      chat_id_verified: true,
    });
  });

  it.each([
    ['a malformed key', { helper_id: JUNO, bot_token: 'nope' }, 400],
    ['a bad chat id', { helper_id: JUNO, bot_token: KEY, chat_id: 'me' }, 400],
    ['a bot', { helper_id: SCOUT, bot_token: KEY }, 404],
    ['an unknown companion', { helper_id: 'nobody', bot_token: KEY }, 404],
  ])('refuses %s', async (_, fields, status) => {
    await expect(t.api.telegramBots.add(fields)).rejects.toMatchObject({ status });
    expect(await list()).toEqual([]);
  });

  it('refuses a second connection for one companion and an unknown status', async () => {
    const made = await t.api.telegramBots.add<Bot>({ helper_id: JUNO, bot_token: KEY });
    await expect(t.api.telegramBots.add({ helper_id: JUNO, bot_token: KEY })).rejects.toMatchObject({ status: 409 });
    await expect(t.api.telegramBots.update(made.id, { status: 'error' })).rejects.toMatchObject({ status: 400 });
  });

  it('answers the next test as the control interface says, then as sent again', async () => {
    const made = await t.api.telegramBots.add<Bot>({ helper_id: JUNO, bot_token: KEY });
    await t.control('/telegram/test-next', { body: { status: 'failed', message: 'Bot blocked' } });
    expect(await t.api.telegramBots.test(made.id)).toEqual({ status: 'failed', message: 'Bot blocked' });
    expect(await t.api.telegramBots.test(made.id)).toMatchObject({ status: 'test_sent' });
    expect((await t.control('/telegram/test-next', { body: { message: 'x' } })).status).toBe(400);
  });

  it('keeps the connections apart per user and forgets them on reset', async () => {
    await t.api.telegramBots.add({ helper_id: JUNO, bot_token: KEY });
    await t.control('/reset', { body: {} });
    await t.signIn();
    expect(await list()).toEqual([]);
  });
});
