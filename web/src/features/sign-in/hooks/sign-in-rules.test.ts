// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { ApiError } from '../../../lib/cloud/api-error';
import {
  brandedLanding,
  brandedSignInFailure,
  codeDigits,
  landingFor,
  mfaTokenOf,
  newPasswordProblem,
  nextStep,
  signInFailure,
} from './sign-in-rules';

describe('the sign-in rules', () => {
  it.each([
    [
      new ApiError(403, '{"detail":"password_not_set"}'),
      'Your account needs a password. Check your email for a reset link.',
      true,
    ],
    // The order matters: a 429 whose words say "Invalid" is still a throttle.
    [new ApiError(429, '{"detail":"Invalid attempts"}'), 'Too many attempts. Try again later.', false],
    [new TypeError('Failed to fetch'), 'Cannot reach server. Check your internet connection.', false],
    [
      new TypeError('NetworkError when attempting to fetch resource.'),
      'Cannot reach server. Check your internet connection.',
      false,
    ],
    [new ApiError(401, '{"detail":"Nope."}'), 'Invalid email or password.', false],
    [new ApiError(400, '{"detail":"Invalid address."}'), 'Invalid email or password.', false],
    [new ApiError(500, '{"detail":"Down for maintenance."}'), 'Down for maintenance.', false],
    [new ApiError(418, ''), "Couldn't sign you in. Try again.", false],
  ])('words %s on the sign-in page', (error, message, sendReset) => {
    expect(signInFailure(error)).toEqual({ message, sendReset });
  });

  it.each([
    [
      new ApiError(403, '{"detail":"password_not_set"}'),
      'Your account needs a password. Check your email for a reset link.',
      true,
    ],
    [new ApiError(429, '{}'), 'Too many attempts. Try again later.', false],
    [new ApiError(500, '{"detail":"Down for maintenance."}'), 'Invalid email or password.', false],
    [new TypeError('Failed to fetch'), 'Invalid email or password.', false],
  ])('words %s on a workspace page', (error, message, sendReset) => {
    expect(brandedSignInFailure(error)).toEqual({ message, sendReset });
  });

  it.each([
    [
      { mfa_required: true, mfa_token: 't' },
      { kind: 'mfa', path: '/mfa/verify', mfaToken: 't' },
    ],
    [
      { mfa_setup_required: true, mfa_token: 't' },
      { kind: 'mfa', path: '/mfa/setup', mfaToken: 't' },
    ],
    [
      { jwt: 'j', refresh_token: 'r', user: { id: 'u' } },
      { kind: 'session', jwt: 'j', refreshToken: 'r', user: { id: 'u' } },
    ],
    [{ jwt: 'j', user: { id: 'u' } }, { kind: 'none' }],
    [{ jwt: 'j', refresh_token: 'r', user: 'u' }, { kind: 'none' }],
    [undefined, { kind: 'none' }],
  ])('reads the answer %j', (answer, step) => {
    expect(nextStep(answer as never)).toEqual(step);
  });

  it.each([
    [{ onboarding_complete: true }, '/'],
    [{ onboarding_complete: false }, '/onboarding'],
    [{}, '/onboarding'],
  ])('lands %j on %s', (user, path) => {
    expect(landingFor(user)).toBe(path);
  });

  it.each([
    ['harbour-test', 700, '/m/harbour-test'],
    ['harbour-test', 767, '/m/harbour-test'],
    ['harbour-test', 768, '/'],
    ['a b/c', 500, '/m/a%20b%2Fc'],
  ])('lands a workspace %s at %i px on %s', (slug, width, path) => {
    expect(brandedLanding(slug, width)).toBe(path);
  });

  it.each([
    ['12 34 56', '123456'],
    ['1234567', '123456'],
    ['a1b2', '12'],
  ])('keeps the digits of %j', (text, code) => {
    expect(codeDigits(text)).toBe(code);
  });

  it.each([
    [{ mfaToken: 'm1' }, 'm1'],
    [{ mfaToken: '' }, null],
    [{ mfaToken: 7 }, null],
    [null, null],
  ])('takes the token of %j', (state, token) => {
    expect(mfaTokenOf(state)).toBe(token);
  });

  it.each([
    ['abc', 'abd', "Passwords don't match."],
    ['short', 'longer-text', "Passwords don't match."],
    ['abcdefg', 'abcdefg', 'Password must be at least 8 characters.'],
    ['abcdefgh', 'abcdefgh', null],
  ])('checks %j against %j', (password, confirmation, problem) => {
    expect(newPasswordProblem(password, confirmation)).toBe(problem);
  });
});
