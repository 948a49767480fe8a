// Sign-in, tokens, passwords, multi-factor and e-mail confirmation.
import { createHash, randomBytes, randomInt, randomUUID } from 'node:crypto';
import { objectBody, ok, refuse, textField } from '../http';
import type { Standin, User } from '../state';
import { callerOf, type CallContext, type HandlerTable } from './types';

const LOGIN_WINDOW_MS = 15 * 60_000;
const LOGIN_ATTEMPTS = 5;
const RESET_LINK_MS = 12 * 60 * 60_000;
const VERIFY_CODE_MS = 15 * 60_000;
const MIN_PASSWORD = 8;
const ENDED = 'This session has ended. Sign in again.';

const digest = (token: string) => createHash('sha256').update(token).digest('hex');
const sixDigits = () => String(randomInt(0, 1_000_000)).padStart(6, '0');

/** A new account with a new user's settings: signed up, or invited into a team. */
export function addAccount(
  standin: Standin,
  fields: { tenant_id: string; email: string; password: string; name: string; email_verified: boolean },
): User {
  return standin.addUser({
    id: randomUUID(),
    ...fields,
    mfa: 'off',
    mfa_code: sixDigits(),
    password_set: true,
    onboarding_complete: false,
    billing_mode: 'subscription',
    inference_mode: 'all_api',
    byo_key_set: false,
    voice_mode: 'push_to_talk',
    avatar_url: null,
  });
}

/** Five failed sign-ins for one address within 15 minutes hold it back until the oldest ages out. */
function checkThrottle(standin: Standin, email: string): void {
  const key = email.trim().toLowerCase();
  const recent = (standin.failedLogins.get(key) ?? []).filter((t) => standin.now() - t < LOGIN_WINDOW_MS);
  standin.failedLogins.set(key, recent);
  if (recent.length >= LOGIN_ATTEMPTS) refuse(429, 'Too many attempts. Try again later.');
}

function noteFailure(standin: Standin, email: string): never {
  const key = email.trim().toLowerCase();
  standin.failedLogins.set(key, [...(standin.failedLogins.get(key) ?? []), standin.now()]);
  refuse(401, 'Invalid email or password.');
}

export function sendVerificationCode(standin: Standin, user: User): void {
  const code = sixDigits();
  user.verifyCode = { code, expiresAt: standin.now() + VERIFY_CODE_MS, attemptsLeft: 5 };
  standin.mail(user.email, 'email_verification', code);
}

function mfaUser(standin: Standin, token: unknown): User {
  const claims = typeof token === 'string' ? standin.tokens.verify(token, ['mfa']) : undefined;
  const user = claims && standin.users.get(claims.sub);
  return user || refuse(401, 'This sign-in step has expired. Sign in again.');
}

function optionalText(value: unknown): string | null {
  return typeof value === 'string' && value !== '' ? value : null;
}

function login({ standin, body }: CallContext) {
  const fields = objectBody(body);
  if (
    typeof fields.email !== 'string' ||
    typeof fields.password !== 'string' ||
    !fields.email.trim() ||
    !fields.password
  ) {
    refuse(400, 'Email and password are required.');
  }
  checkThrottle(standin, fields.email);
  const user = standin.userByEmail(fields.email);
  if (!user) noteFailure(standin, fields.email);
  if (!user.passwordSet) refuse(403, 'password_not_set');
  if (!standin.passwordMatches(user, fields.password)) noteFailure(standin, fields.email);
  standin.failedLogins.delete(fields.email.trim().toLowerCase());
  if (user.mfa === 'required') return ok({ mfa_required: true, mfa_token: standin.mfaToken(user) });
  if (user.mfa === 'setup_required') return ok({ mfa_setup_required: true, mfa_token: standin.mfaToken(user) });
  return ok(standin.session(user, optionalText(fields.device_id)));
}

function refresh({ standin, body }: CallContext) {
  const token = textField(objectBody(body), 'refresh_token');
  const refusal = standin.refuseNextRefresh;
  standin.refuseNextRefresh = null;
  if (refusal === 'bare') return new Response(null, { status: 401 });
  // Rotation: a refresh token buys one new pair and is spent, refused or not.
  const record = standin.tokens.consumeRefresh(token);
  const user = record && standin.users.get(record.userId);
  if (refusal === 'detail' || !record || !user) refuse(401, ENDED);
  const session = standin.session(user, record.deviceId);
  return ok({ jwt: session.jwt, refresh_token: session.refresh_token });
}

// The page signs out after it has forgotten the session, so no bearer comes
// with this call: the refresh token identifies the session to end. The answer
// is the same for an unknown token.
function logout({ standin, body }: CallContext) {
  const token = textField(objectBody(body), 'refresh_token');
  standin.tokens.consumeRefresh(token);
  return ok({ ok: true });
}

function signup({ standin, body }: CallContext) {
  const fields = objectBody(body);
  const email = textField(fields, 'email').trim();
  const password = textField(fields, 'password');
  if (password.length < MIN_PASSWORD) refuse(400, `Password must be at least ${MIN_PASSWORD} characters.`);
  if (standin.userByEmail(email)) refuse(409, 'An account with that email already exists.');
  const tenant = standin.addTenant({
    id: randomUUID(),
    type: 'personal',
    org_slug: `personal-${randomBytes(4).toString('hex')}`,
    branding: {},
  });
  const user = addAccount(standin, {
    tenant_id: tenant.id,
    email,
    password,
    name: typeof fields.name === 'string' ? fields.name : email,
    email_verified: false,
  });
  sendVerificationCode(standin, user);
  return ok(standin.session(user, optionalText(fields.device_id)), 201);
}

function forgotPassword({ standin, body }: CallContext) {
  const user = standin.userByEmail(textField(objectBody(body), 'email'));
  if (user) {
    const token = randomBytes(24).toString('base64url');
    standin.resetTokens.set(digest(token), { userId: user.id, expiresAt: standin.now() + RESET_LINK_MS });
    standin.mail(user.email, 'password_reset', token);
  }
  // The same answer either way, so the address book cannot be probed.
  return ok({ ok: true });
}

function validResetToken(standin: Standin, token: string) {
  const entry = standin.resetTokens.get(digest(token));
  return entry && entry.expiresAt > standin.now() ? entry : undefined;
}

function resetPassword({ standin, body }: CallContext) {
  const fields = objectBody(body);
  const token = textField(fields, 'token');
  const entry = validResetToken(standin, token);
  const user = entry && standin.users.get(entry.userId);
  if (!user) refuse(400, 'This reset link has expired or already been used.');
  const password = textField(fields, 'password');
  if (password !== fields.password_confirmation) refuse(400, "Passwords don't match.");
  if (password.length < MIN_PASSWORD) refuse(400, `Password must be at least ${MIN_PASSWORD} characters.`);
  standin.setPassword(user, password);
  standin.resetTokens.delete(digest(token));
  standin.tokens.revokeUser(user.id);
  return ok({ ok: true });
}

function changePassword(call: CallContext) {
  const { user } = callerOf(call);
  const fields = objectBody(call.body);
  const current = textField(fields, 'current_password');
  const next = textField(fields, 'new_password');
  if (!call.standin.passwordMatches(user, current)) refuse(403, 'The current password is not right.');
  if (next.length < MIN_PASSWORD) refuse(400, `Password must be at least ${MIN_PASSWORD} characters.`);
  call.standin.setPassword(user, next);
  return ok({ ok: true });
}

function mfaSetup(call: CallContext) {
  callerOf(call);
  const secret = randomBytes(20).toString('hex').toUpperCase();
  const svg =
    '<svg xmlns="http://www.w3.org/2000/svg" width="192" height="192"><rect width="192" height="192" fill="#fff"/><rect x="24" y="24" width="144" height="144" fill="#000"/></svg>';
  return ok({ qr_data_uri: `data:image/svg+xml;base64,${Buffer.from(svg).toString('base64')}`, secret });
}

function mfaConfirm(call: CallContext) {
  const { user } = callerOf(call);
  const code = textField(objectBody(call.body), 'code').trim();
  if (code !== user.mfaCode) refuse(400, 'Invalid code. Try again.');
  user.mfa = 'required';
  user.backupCodes = new Set(Array.from({ length: 8 }, () => randomBytes(5).toString('hex')));
  return ok({ backup_codes: [...user.backupCodes] });
}

function mfaVerify({ standin, body }: CallContext) {
  const fields = objectBody(body);
  const user = mfaUser(standin, fields.mfa_token);
  const code = textField(fields, 'code').trim();
  const accepted = code === user.mfaCode || user.backupCodes.delete(code) || user.emailCodes.delete(code);
  if (!accepted) refuse(401, 'Invalid code. Try again.');
  return ok(standin.session(user, null));
}

function mfaEmailCode({ standin, body }: CallContext) {
  const user = mfaUser(standin, objectBody(body).mfa_token);
  const code = sixDigits();
  user.emailCodes.add(code);
  standin.mail(user.email, 'mfa_code', code);
  return ok({ sent: true });
}

function mfaDisable(call: CallContext) {
  const { user } = callerOf(call);
  const fields = objectBody(call.body);
  const byCode = typeof fields.code === 'string' && fields.code.trim() === user.mfaCode;
  const byPassword = typeof fields.password === 'string' && call.standin.passwordMatches(user, fields.password);
  if (!byCode && !byPassword) refuse(403, 'Confirm with your code or your password.');
  user.mfa = 'off';
  user.backupCodes.clear();
  return ok({ ok: true });
}

function confirmEmail(call: CallContext) {
  const { user } = callerOf(call);
  const code = textField(objectBody(call.body), 'code').trim();
  if (user.emailVerified) return ok({ ok: true, user: call.standin.publicUser(user) });
  const pending = user.verifyCode;
  if (!pending || pending.expiresAt <= call.standin.now() || pending.attemptsLeft <= 0) {
    refuse(400, { error: 'code_expired', message: 'That code has expired.' });
  }
  if (code !== pending.code) {
    pending.attemptsLeft -= 1;
    refuse(400, { error: 'invalid_code', attempts_left: pending.attemptsLeft, message: "That code doesn't match." });
  }
  user.emailVerified = true;
  user.verifyCode = undefined;
  return ok({ ok: true, user: call.standin.publicUser(user) });
}

function resendEmailCode(call: CallContext) {
  const { user } = callerOf(call);
  sendVerificationCode(call.standin, user);
  return ok({ sent: true });
}

function branding({ standin, params }: CallContext) {
  const tenant = [...standin.tenants.values()].find((t) => t.org_slug === params.slug);
  return tenant ? ok(tenant.branding) : refuse(404, 'No workspace uses that address.');
}

export const authHandlers: HandlerTable = {
  'auth.signup': { handle: signup },
  'auth.login': { handle: login },
  'auth.verify': {
    handle: ({ standin, params }) => ok({ valid: Boolean(validResetToken(standin, params.token ?? '')) }),
  },
  'auth.refresh': { handle: refresh },
  'auth.forgotPassword': { handle: forgotPassword },
  'auth.resetPassword': { handle: resetPassword },
  'auth.changePassword': { handle: changePassword },
  'auth.logout': { handle: logout },
  'auth.getBranding': { handle: branding },
  'auth.mfaSetup': { handle: mfaSetup, acceptsMfaToken: true },
  'auth.mfaConfirm': { handle: mfaConfirm, acceptsMfaToken: true },
  'auth.mfaVerify': { handle: mfaVerify },
  'auth.mfaDisable': { handle: mfaDisable },
  'auth.mfaEmailCode': { handle: mfaEmailCode },
  'emailVerification.confirm': { handle: confirmEmail },
  'emailVerification.resend': { handle: resendEmailCode },
};
