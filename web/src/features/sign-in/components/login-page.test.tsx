// The sign-in page in a browser build: what it refuses before sending, how it
// words each failure, where a finished sign-in lands, and the device it names.
import { cleanup, screen, waitFor } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { http, HttpResponse } from 'msw';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { at, cloud, makeJwt } from '../../../test/cloud';
import { FakeEventSource } from '../../../test/fakes';
import { renderApp } from '../../../test/render-app';
import { signedInName } from '../../../test/top-bar';

const ada = { id: 'u1', name: 'Ada Lovelace', email: 'ada@harbour.test', email_verified: true };

let logins: Record<string, unknown>[];
let resets: unknown[];

beforeEach(() => {
  logins = [];
  resets = [];
  vi.spyOn(console, 'error').mockImplementation(() => {});
  cloud.use(
    http.post(at('/auth/forgot-password'), async ({ request }) => {
      resets.push(await request.json());
      return HttpResponse.json({ ok: true });
    }),
  );
});
afterEach(() => vi.restoreAllMocks());

function answerLogin(answer: () => Response) {
  cloud.use(
    http.post(at('/auth/login'), async ({ request }) => {
      logins.push((await request.json()) as Record<string, unknown>);
      return answer();
    }),
  );
}

async function fill(email: string, password: string) {
  const user = userEvent.setup();
  const view = renderApp('/login');
  const emailField = await screen.findByLabelText('Email');
  if (email) await user.type(emailField, email);
  if (password) await user.type(screen.getByLabelText('Password'), password);
  await user.click(screen.getByRole('button', { name: 'Sign-In' }));
  return { user, ...view };
}

const alertText = () => screen.getByRole('alert');

describe('the sign-in form', () => {
  it.each([
    ['', '', 'Enter your email and password.'],
    ['   ', 'a-password', 'Enter your email.'],
    ['ada@harbour.test', '', 'Enter your password.'],
    ['   ', '', 'Enter your email and password.'],
  ])('refuses email %j with password %j before sending anything', async (email, password, message) => {
    answerLogin(() => HttpResponse.json({}));
    await fill(email, password);
    await waitFor(() => expect(alertText()).toHaveTextContent(message));
    expect(logins).toEqual([]);
  });

  it.each([
    ['a 401', () => HttpResponse.json({ detail: 'Wrong.' }, { status: 401 }), 'Invalid email or password.'],
    [
      'a 429',
      () => HttpResponse.json({ detail: 'Slow down.' }, { status: 429 }),
      'Too many attempts. Try again later.',
    ],
    ['a network failure', () => HttpResponse.error(), 'Cannot reach server. Check your internet connection.'],
    [
      'a 500 with its own words',
      () => HttpResponse.json({ detail: 'Down for maintenance.' }, { status: 500 }),
      'Down for maintenance.',
    ],
    ['a 400 without words', () => HttpResponse.json({}, { status: 400 }), "Couldn't sign you in. Try again."],
  ])('words %s for the person', async (_case, answer, message) => {
    answerLogin(answer);
    await fill('ada@harbour.test', 'a-password');
    await waitFor(() => expect(alertText()).toHaveTextContent(message));
    // The page is usable again.
    expect(screen.getByRole('button', { name: 'Sign-In' })).toBeEnabled();
    expect(resets).toEqual([]);
  });

  it('sends one reset e-mail to an account without a password', async () => {
    answerLogin(() => HttpResponse.json({ detail: 'password_not_set' }, { status: 403 }));
    await fill('Ada@harbour.test', 'a-password');
    await waitFor(() =>
      expect(alertText()).toHaveTextContent('Your account needs a password. Check your email for a reset link.'),
    );
    await waitFor(() => expect(resets).toEqual([{ email: 'Ada@harbour.test' }]));
  });

  it('sends the address as typed (no case folding), names the browser, and keeps one device id across sign-ins', async () => {
    answerLogin(() => HttpResponse.json({ detail: 'Invalid email or password.' }, { status: 401 }));
    const { user } = await fill('Ada@Harbour.test', 'a-password');
    await waitFor(() => expect(logins).toHaveLength(1));
    await user.click(screen.getByRole('button', { name: 'Sign-In' }));
    await waitFor(() => expect(logins).toHaveLength(2));
    const [first, second] = logins;
    expect(first).toEqual({
      email: 'Ada@Harbour.test',
      password: 'a-password',
      device_id: expect.stringMatching(/^[0-9a-f-]{36}$/),
      device_name: 'Browser',
    });
    expect(second?.device_id).toBe(first?.device_id);
    expect(localStorage.getItem('olvy_device_id')).toBe(first?.device_id);
  });

  it.each([
    [{ mfa_required: true, mfa_token: 'm1' }, '/mfa/verify'],
    [{ mfa_setup_required: true, mfa_token: 'm1' }, '/mfa/setup'],
  ])('takes %j to %s without keeping any session', async (answer, path) => {
    cloud.use(http.post(at('/auth/mfa/setup'), () => HttpResponse.json({ qr_data_uri: '', secret: 'S' })));
    answerLogin(() => HttpResponse.json(answer));
    const { where } = await fill('ada@harbour.test', 'a-password');
    await waitFor(() => expect(where.path).toBe(path));
    expect(localStorage.getItem('olvy_refresh')).toBeNull();
    expect(localStorage.getItem('olvy_user')).toBeNull();
  });

  it('keeps the session and opens the signed-in page', async () => {
    vi.stubGlobal('EventSource', FakeEventSource);
    const jwt = makeJwt({ sub: 'u1', exp: Math.floor(Date.now() / 1000) + 900 });
    answerLogin(() => HttpResponse.json({ jwt, refresh_token: 'r1', user: { ...ada, onboarding_complete: true } }));
    // The signed-in page reads the profile again from the cloud, which knows the same person.
    cloud.use(http.get(at('/user/profile'), () => HttpResponse.json({ user: { ...ada, onboarding_complete: true } })));
    const { where } = await fill('ada@harbour.test', 'a-password');
    expect(await signedInName()).toBe('Ada Lovelace');
    expect(where.path).toBe('/');
    expect(localStorage.getItem('olvy_jwt')).toBe(jwt);
    cleanup();
    vi.unstubAllGlobals();
  });

  it('shows and hides the password with the eye, which Tab passes over', async () => {
    const user = userEvent.setup();
    renderApp('/login');
    const password = await screen.findByLabelText('Password');
    expect(password).toHaveAttribute('type', 'password');
    const eye = screen.getByRole('button', { name: 'Show password' });
    expect(eye).toHaveAttribute('tabindex', '-1');
    await user.click(eye);
    expect(password).toHaveAttribute('type', 'text');
    await user.click(screen.getByRole('button', { name: 'Hide password' }));
    expect(password).toHaveAttribute('type', 'password');
  });
});

describe('"Create one"', () => {
  it("opens the cloud's sign-up page, with no build setting naming one", async () => {
    const user = userEvent.setup();
    const open = vi.spyOn(window, 'open').mockImplementation(() => null);
    renderApp('/login');
    await user.click(await screen.findByRole('button', { name: "Don't have an account? Create one" }));
    await waitFor(() =>
      expect(open).toHaveBeenCalledWith('http://127.0.0.1:8420/signup', '_blank', 'noopener,noreferrer'),
    );
  });
});
