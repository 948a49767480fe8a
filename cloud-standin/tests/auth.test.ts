import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { ApiError } from '../../web/src/lib/cloud/cloud-client';
import { startTestStandin, type TestStandin } from './support/standin';

function claimsOf(jwt: string | undefined): Record<string, unknown> {
  return JSON.parse(Buffer.from((jwt ?? '').split('.')[1] ?? '', 'base64url').toString('utf8'));
}

async function failure(call: Promise<unknown>): Promise<ApiError> {
  const outcome = await call.then(
    () => undefined,
    (error: unknown) => error,
  );
  if (!(outcome instanceof ApiError)) throw new Error(`Expected an ApiError, got ${String(outcome)}`);
  return outcome;
}

describe('sign-in', () => {
  let t: TestStandin;
  const clock = { now: Date.UTC(2030, 4, 1, 9) };
  let email: string;
  let password: string;

  beforeEach(async () => {
    clock.now = Date.UTC(2030, 4, 1, 9);
    t = await startTestStandin({ now: () => clock.now, accessTokenSeconds: 60 });
    email = t.seed.users[0]?.email ?? '';
    password = t.seed.users[0]?.password ?? '';
  });
  afterEach(() => t.close());

  it('answers a session whose token names the user and tenant, and never a secret', async () => {
    const answer = await t.api.auth.login({ email: ` ${email.toUpperCase()} `, password, device_id: 'd1' });
    expect(answer.refresh_token).toEqual(expect.any(String));
    expect(claimsOf(answer.jwt)).toMatchObject({
      sub: t.seed.users[0]?.id,
      tenant_type: 'personal',
      org_slug: t.seed.tenants[0]?.org_slug,
      exp: clock.now / 1000 + 60,
    });
    expect(answer.user).toMatchObject({ email, onboarding_complete: true, email_verified: true });
    expect(JSON.stringify(answer.user)).not.toMatch(/password|mfa_code/);
  });

  it.each([
    ['a wrong password', () => ({ email, password: 'wrong-password' }), 401, 'Invalid email or password.'],
    ['an unknown address', () => ({ email: 'nobody@harbour.test', password }), 401, 'Invalid email or password.'],
    ['a missing password', () => ({ email }), 400, 'Email and password are required.'],
  ])('refuses %s', async (_label, fields, status, detail) => {
    const error = await failure(t.api.auth.login(fields()));
    expect([error.status, error.detail]).toEqual([status, detail]);
  });

  it('tells an account without a password so, in words the sign-in page looks for', async () => {
    await t.control('/user', { method: 'PATCH', body: { password_set: false } });
    const error = await failure(t.api.auth.login({ email, password }));
    expect(error.message).toContain('password_not_set');
  });

  it('holds back an address after five failures for fifteen minutes', async () => {
    for (let i = 0; i < 5; i++) await failure(t.api.auth.login({ email, password: 'nope' }));
    expect((await failure(t.api.auth.login({ email, password }))).status).toBe(429);
    clock.now += 15 * 60_000;
    await expect(t.api.auth.login({ email, password })).resolves.toHaveProperty('jwt');
  });

  it('refuses a session token once it has expired', async () => {
    await t.signIn();
    await expect(t.api.user.getProfile()).resolves.toMatchObject({ user: { email } });
    clock.now += 61_000;
    expect((await failure(t.api.user.getProfile())).status).toBe(401);
  });

  describe('refresh', () => {
    it('rotates: the new pair works and the spent refresh token does not', async () => {
      await t.signIn();
      const spent = t.session.refresh ?? '';
      const renewed = await t.api.auth.refresh<{ jwt: string; refresh_token: string }>({ refresh_token: spent });
      expect(renewed.refresh_token).not.toBe(spent);
      t.session.jwt = renewed.jwt;
      await expect(t.api.user.getProfile()).resolves.toBeDefined();
      const again = await failure(t.api.auth.refresh({ refresh_token: spent }));
      expect([again.status, again.detail]).toEqual([401, 'This session has ended. Sign in again.']);
    });

    it.each([
      ['detail', 'This session has ended. Sign in again.'],
      ['bare', null],
    ])('is refused once when the control interface asks (%s)', async (mode, detail) => {
      await t.signIn();
      await t.control('/refresh/refuse', { body: { mode } });
      const refused = await failure(t.api.auth.refresh({ refresh_token: t.session.refresh ?? '' }));
      expect([refused.status, refused.detail, refused.body === '']).toEqual([401, detail, mode === 'bare']);
      if (mode === 'bare') {
        await expect(t.api.auth.refresh({ refresh_token: t.session.refresh ?? '' })).resolves.toHaveProperty('jwt');
      }
    });

    it('ends with sign-out', async () => {
      await t.signIn();
      await t.api.auth.logout();
      expect((await failure(t.api.auth.refresh({ refresh_token: t.session.refresh ?? '' }))).status).toBe(401);
    });
  });

  describe('sign-out', () => {
    const logout = (body: unknown, bearer?: string) =>
      t.raw('/api/auth/logout', {
        method: 'POST',
        headers: { 'Content-Type': 'application/json', ...(bearer ? { Authorization: `Bearer ${bearer}` } : {}) },
        body: JSON.stringify(body),
      });

    // The page forgets the session first, so the call comes without a bearer,
    // and often after the session token has expired or been refused.
    it.each([
      ['no bearer', async () => undefined],
      [
        'a session token the cloud no longer accepts',
        async () => {
          await t.control('/session-tokens/refuse', { body: {} });
          return t.session.jwt ?? '';
        },
      ],
      [
        'an expired session token',
        async () => {
          clock.now += 61_000;
          return t.session.jwt ?? '';
        },
      ],
    ])('revokes the refresh token it is given, with %s', async (_label, bearer) => {
      await t.signIn();
      const other = t.session.refresh ?? '';
      await t.signIn();
      const response = await logout({ refresh_token: t.session.refresh }, await bearer());
      expect([response.status, await response.json()]).toEqual([200, { ok: true }]);
      expect((await failure(t.api.auth.refresh({ refresh_token: t.session.refresh ?? '' }))).status).toBe(401);
      // Only the named session ends: another sign-in of the same user still refreshes.
      await expect(t.api.auth.refresh({ refresh_token: other })).resolves.toHaveProperty('jwt');
    });

    it.each([
      ['an unknown refresh token', { refresh_token: 'not-a-token' }, 200],
      ['no refresh token', {}, 400],
    ])('answers %s without ending any session', async (_label, body, status) => {
      await t.signIn();
      expect((await logout(body)).status).toBe(status);
      await expect(t.api.auth.refresh({ refresh_token: t.session.refresh ?? '' })).resolves.toHaveProperty('jwt');
    });
  });

  it('refuses every session token issued so far when the control interface asks, and still refreshes', async () => {
    await t.signIn();
    await t.control('/session-tokens/refuse', { body: {} });
    expect((await failure(t.api.user.getProfile())).status).toBe(401);
    const renewed = await t.api.auth.refresh<{ jwt: string }>({ refresh_token: t.session.refresh ?? '' });
    t.session.jwt = renewed.jwt;
    await expect(t.api.user.getProfile()).resolves.toMatchObject({ user: { email } });
  });

  describe('multi-factor', () => {
    it('asks for a second factor and accepts the code, a mailed code once, or a backup code once', async () => {
      await t.control('/user', { method: 'PATCH', body: { mfa: 'required' } });
      const first = await t.api.auth.login({ email, password });
      expect(first).toEqual({ mfa_required: true, mfa_token: expect.any(String) });
      expect(first.jwt).toBeUndefined();

      const code = t.seed.users[0]?.mfa_code ?? '';
      await expect(t.api.auth.mfaVerify({ mfa_token: first.mfa_token, code: ` ${code} ` })).resolves.toHaveProperty(
        'jwt',
      );

      await t.api.auth.mfaEmailCode({ mfa_token: first.mfa_token });
      const mailed = (await t.control('/outbox')).body.mail.at(-1);
      expect(mailed).toMatchObject({ to: email, kind: 'mfa_code' });
      await expect(t.api.auth.mfaVerify({ mfa_token: first.mfa_token, code: mailed.secret })).resolves.toHaveProperty(
        'jwt',
      );
      expect((await failure(t.api.auth.mfaVerify({ mfa_token: first.mfa_token, code: mailed.secret }))).status).toBe(
        401,
      );
    });

    it('refuses a sign-in token as a bearer, except for the set-up calls', async () => {
      await t.control('/user', { method: 'PATCH', body: { mfa: 'setup_required' } });
      const first = await t.api.auth.login({ email, password });
      expect(first.mfa_setup_required).toBe(true);
      t.session.jwt = first.mfa_token ?? null;
      expect((await failure(t.api.user.getProfile())).status).toBe(401);

      await expect(t.api.auth.mfaSetup()).resolves.toMatchObject({
        qr_data_uri: expect.stringMatching(/^data:image\//),
      });
      expect((await failure(t.api.auth.mfaConfirm({ code: '000000' }))).status).toBe(400);
      const { backup_codes } = await t.api.auth.mfaConfirm<{ backup_codes: string[] }>({
        code: t.seed.users[0]?.mfa_code,
      });
      expect(backup_codes).toHaveLength(8);

      const again = await t.api.auth.login({ email, password });
      expect(again.mfa_required).toBe(true);
      const backup = backup_codes[0] ?? '';
      await expect(t.api.auth.mfaVerify({ mfa_token: again.mfa_token, code: backup })).resolves.toHaveProperty('jwt');
      expect((await failure(t.api.auth.mfaVerify({ mfa_token: again.mfa_token, code: backup }))).status).toBe(401);
    });

    it('lets a sign-in step expire after five minutes', async () => {
      await t.control('/user', { method: 'PATCH', body: { mfa: 'required' } });
      const first = await t.api.auth.login({ email, password });
      clock.now += 5 * 60_000;
      const error = await failure(
        t.api.auth.mfaVerify({ mfa_token: first.mfa_token, code: t.seed.users[0]?.mfa_code }),
      );
      expect(error.detail).toBe('This sign-in step has expired. Sign in again.');
    });
  });

  describe('passwords', () => {
    it('resets a password through the mailed link, once', async () => {
      await t.api.auth.forgotPassword({ email });
      const token = (await t.control('/outbox')).body.mail.at(-1).secret as string;
      await expect(t.api.auth.verify(token)).resolves.toEqual({ valid: true });

      const mismatch = await failure(
        t.api.auth.resetPassword({ token, password: 'abcdefgh', password_confirmation: 'abcdefgX' }),
      );
      expect(mismatch.detail).toBe("Passwords don't match.");
      const short = await failure(
        t.api.auth.resetPassword({ token, password: 'abcdefg', password_confirmation: 'abcdefg' }),
      );
      expect(short.detail).toBe('Password must be at least 8 characters.');

      await t.api.auth.resetPassword({ token, password: 'new-password-1', password_confirmation: 'new-password-1' });
      await expect(t.api.auth.verify(token)).resolves.toEqual({ valid: false });
      await expect(t.api.auth.login({ email, password: 'new-password-1' })).resolves.toHaveProperty('jwt');
    });

    it('answers a reset request for an unknown address the same way, sending nothing', async () => {
      await expect(t.api.auth.forgotPassword({ email: 'nobody@harbour.test' })).resolves.toEqual({ ok: true });
      expect((await t.control('/outbox')).body.mail).toEqual([]);
    });

    it('lets a reset link expire after twelve hours', async () => {
      await t.api.auth.forgotPassword({ email });
      const token = (await t.control('/outbox')).body.mail.at(-1).secret as string;
      clock.now += 12 * 60 * 60_000;
      await expect(t.api.auth.verify(token)).resolves.toEqual({ valid: false });
    });
  });

  describe('e-mail confirmation', () => {
    it('counts down wrong codes, then confirms with the mailed one', async () => {
      await t.signIn();
      await t.control('/user', { method: 'PATCH', body: { email_verified: false } });
      const code = (await t.control('/outbox')).body.mail.at(-1).secret as string;
      const wrong = code === '000000' ? '111111' : '000000';
      const error = await failure(t.direct.emailVerification.confirm(wrong));
      expect(error.data).toMatchObject({ error: 'invalid_code', attempts_left: 4 });
      await expect(t.direct.emailVerification.confirm(code)).resolves.toMatchObject({ user: { email_verified: true } });
    });

    it('calls a code expired after fifteen minutes', async () => {
      await t.signIn();
      await t.control('/user', { method: 'PATCH', body: { email_verified: false } });
      const code = (await t.control('/outbox')).body.mail.at(-1).secret as string;
      clock.now += 15 * 60_000;
      await t.signIn(); // the session token itself lives one minute here
      const error = await failure(t.direct.emailVerification.confirm(code));
      expect(error.data).toMatchObject({ error: 'code_expired' });
    });
  });

  describe('an unconfirmed address', () => {
    beforeEach(async () => {
      await t.signIn();
      await t.control('/user', { method: 'PATCH', body: { email_verified: false } });
    });

    it.each([
      ['the conversations', () => t.api.conversations.list()],
      ['the preferences', () => t.api.user.getPreferences()],
      ['a preference change', () => t.api.user.updatePreferences({ theme: 'x' })],
      ['the team', () => t.api.helpers.list()],
      [
        'a password change',
        () => t.api.auth.changePassword({ current_password: password, new_password: 'another-one' }),
      ],
    ])('is refused %s', async (_what, call) => {
      const error = await failure(call());
      expect([error.status, error.detail]).toEqual([403, 'email_not_verified']);
    });

    it('may still read the profile, ask for a code, refresh, confirm and sign out', async () => {
      await expect(t.api.user.getProfile()).resolves.toMatchObject({ user: { email_verified: false } });
      await expect(t.direct.emailVerification.resend()).resolves.toEqual({ sent: true });
      const renewed = await t.api.auth.refresh<{ jwt: string; refresh_token: string }>({
        refresh_token: t.session.refresh,
      });
      t.session.jwt = renewed.jwt ?? null;
      t.session.refresh = renewed.refresh_token ?? null;
      const code = (await t.control('/outbox')).body.mail.at(-1).secret as string;
      await t.direct.emailVerification.confirm(code);
      // Confirmed, the same session reaches everything again.
      await expect(t.api.conversations.list()).resolves.toEqual(expect.any(Array));
      await expect(t.api.auth.logout()).resolves.toEqual({ ok: true });
    });

    it('lets the one-time token of signing in set up an authenticator', async () => {
      await t.control('/user', { method: 'PATCH', body: { mfa: 'setup_required' } });
      const answer = await t.api.auth.login({ email, password });
      t.session.jwt = answer.mfa_token ?? null;
      await expect(t.api.auth.mfaSetup()).resolves.toMatchObject({ secret: expect.any(String) });
    });
  });

  it('opens a new account unconfirmed, with a code in the mail', async () => {
    const answer = await t.api.auth.signup({ email: 'bea@elsewhere.test', password: 'a-long-password' });
    expect(answer).toMatchObject({ user: { email_verified: false, onboarding_complete: false } });
    expect((await t.control('/outbox')).body.mail.at(-1)).toMatchObject({
      to: 'bea@elsewhere.test',
      kind: 'email_verification',
    });
    expect(
      (await failure(t.api.auth.signup({ email: 'bea@elsewhere.test', password: 'a-long-password' }))).status,
    ).toBe(409);
  });

  it('shows the branding of a known workspace address only', async () => {
    await expect(t.api.auth.getBranding(t.seed.tenants[0]?.org_slug ?? '')).resolves.toMatchObject({
      org_name: 'Harbour Test',
    });
    expect((await failure(t.api.auth.getBranding('unknown-place'))).status).toBe(404);
  });
});
